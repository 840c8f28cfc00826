#include "workspace/complete_links.hpp"

#include <string_view>
#include <utility>

namespace quenbrix::workspace {

// Directory ids are not offered as preferred ids yet: every note keeps its
// final id, as the build left it.
void apply_preferred_ids(WorkspaceIndex&, std::span<const NoteIdentity>) {}

// Links are checked but not resolved yet: the value keeps the state the
// build assembled (no outgoing links, one empty backlink list per note, no
// placeholders).
std::optional<std::string> run_link_pass(WorkspaceIndex&, std::span<const NoteIdentity> rows,
                                         std::vector<std::vector<LinkInput>> links_by_ix) {
    for (std::size_t k = 0; k < links_by_ix.size(); ++k) {
        const auto& links = links_by_ix[k];
        for (std::size_t link_ix = 0; link_ix < links.size(); ++link_ix) {
            const std::string_view kind = links[link_ix].kind;
            if (kind == "md" || kind == "wiki" || kind == "embed") continue;
            std::string message = "invalid link kind ";
            message.append(kind);
            message.append(" at note input ");
            message.append(std::to_string(rows[k].input));
            message.append(" link ");
            message.append(std::to_string(link_ix));
            return message;
        }
    }
    return std::nullopt;
}

}  // namespace quenbrix::workspace
