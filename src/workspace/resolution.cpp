#include "workspace/resolution.hpp"

namespace quenbrix::workspace {

std::string_view target_kind_text(TargetKind kind) {
    return kind == TargetKind::Note ? "note" : "attachment";
}

ResolutionRecord make_resolution_record(Resolution resolution, std::string_view target,
                                        std::optional<std::string_view> fragment) {
    ResolutionRecord record;
    record.kind = "unresolved";
    record.target = std::string(target);
    if (fragment) record.fragment = std::string(*fragment);
    if (auto* r = std::get_if<Resolved>(&resolution)) {
        record.kind = target_kind_text(r->target.kind);
        record.index = r->target.index;
        record.status = "resolved";
    } else if (std::holds_alternative<Unresolved>(resolution)) {
        record.status = "unresolved";
    } else if (auto* a = std::get_if<Ambiguous>(&resolution)) {
        record.status = "ambiguous";
        record.candidates.reserve(a->size());
        for (std::uint64_t index : a->members) record.candidates.emplace_back(target_kind_text(a->kind), index);
    } else {
        record.index = std::get<MissingFragment>(resolution).note;
        record.status = "missing-fragment";
    }
    return record;
}

}  // namespace quenbrix::workspace
