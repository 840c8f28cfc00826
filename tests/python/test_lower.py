"""Full lower-casing (the probe's lower, which slugs and the index's
case-insensitive keys apply) against str.lower on every code point the
interpreter knows, in each context the final-sigma rule looks at."""

import unicodedata

import pytest

# Code points assigned in an older Unicode version whose lower-casing changed
# later, up to the 16.0 of our tables, keyed by the version that changed
# them. An interpreter on an older version lowers them by its own
# properties, so they are compared only where it knows the change. The list
# starts at 14.0. Since then no lower-case mapping changed, and of the
# property changes only one reaches the final-sigma rule. The five modifier
# letters that became Cased in 15.0 (U+10FC, U+A7F2-A7F4, U+AB69) stay
# case-ignorable, and the rule passes over a case-ignorable character whether
# it is cased or not, so they are compared too.
CHANGED_IN = {
    # AHOM CONSONANT SIGN MEDIAL RA, from Mn to Mc: no longer case-ignorable.
    (16, 0): [0x1171E],
}
LISTED_VERSIONS = ((14, 0), (16, 0))
INTERPRETER_VERSION = tuple(int(n) for n in unicodedata.unidata_version.split(".")[:2])
NOT_COMPARED = {cp for version, cps in CHANGED_IN.items() if version > INTERPRETER_VERSION for cp in cps}

# Every code point the interpreter knows: unassigned ones in its version (our
# tables may have them, its str.lower cannot) and surrogates (no str holding
# one can be encoded) are left out.
CODE_POINTS = [
    chr(cp) for cp in range(0x110000)
    if unicodedata.category(chr(cp)) not in ("Cn", "Cs") and cp not in NOT_COMPARED
]

# Each context is a text around one code point c. The texts of a batch are
# joined with a line feed, which is neither cased nor case-ignorable, so it
# stands for the start and the end of a text to the rule.
SEPARATOR = "\n"
CONTEXTS = [
    ("{}", "c alone"),
    ("Σ{}", "after a sigma at the start"),
    ("{}Σ", "before a sigma at the end"),
    ("Α{}Σ", "between a letter and a sigma"),
    ("ΑΣ{}", "after a sigma that follows a letter"),
    ("ΑΣ{}Α", "between a sigma and a letter"),
    ("Α{} Σ", "before a space and a sigma"),
    ("Α Σ{}", "after a sigma that follows a space"),
    (" {}Σ", "after a space, before a sigma"),
]
BATCH = 8192

pytestmark = pytest.mark.skipif(
    not LISTED_VERSIONS[0] <= INTERPRETER_VERSION <= LISTED_VERSIONS[1],
    reason=f"the changes up to our tables are listed from Unicode 14.0 on, the interpreter has "
           f"{unicodedata.unidata_version}")


def test_separator_is_neither_cased_nor_case_ignorable(probe):
    # A cased separator would make the sigma final, a case-ignorable one
    # would let the rule see the letter before it.
    assert ("Α" + SEPARATOR + "Σ").lower() == "α" + SEPARATOR + "σ"
    assert probe.lower("Α" + SEPARATOR + "Σ") == "α" + SEPARATOR + "σ"
    assert probe.lower("ΑΣ" + SEPARATOR + "Α") == "ας" + SEPARATOR + "α"


@pytest.mark.parametrize("template", [t for t, _ in CONTEXTS], ids=[name for _, name in CONTEXTS])
def test_agrees_with_str_lower_on_every_code_point(probe, template):
    for start in range(0, len(CODE_POINTS), BATCH):
        texts = [template.format(c) for c in CODE_POINTS[start:start + BATCH]]
        joined = SEPARATOR.join(texts)
        if probe.lower(joined) == joined.lower():
            continue
        for text in texts:
            assert probe.lower(text) == text.lower(), f"U+{ord(text[template.index('{')]):04X} in {text!r}"
        pytest.fail("the batch differs, yet each text of it agrees")
