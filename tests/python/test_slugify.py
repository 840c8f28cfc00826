"""slugify as Python sees it: the slug table through the module function and
the failures of its one argument."""

import pytest

from quenbrix import _core


@pytest.mark.parametrize(
    ("text", "slug"),
    [
        ("", ""),
        ("Hello World", "hello-world"),
        ("  Hello  World ", "--hello--world-"),
        ("Q&A: Part 1!", "qa-part-1"),
        ("a_b-c.d", "a_b-cd"),
        ("Tab\tSeparated", "tabseparated"),
        ("naïve Café", "naïve-café"),
        ("e\u0301", "e\u0301"),
        ("ΣΑΣ ΟΔΟΣ", "σας-οδος"),
        # The final-sigma rule passes over characters both cased and
        # case-ignorable (U+02B0, U+0345), before and after the sigma.
        ("ΑΣʰ", "αςʰ"),
        ("A \u0345Σ", "a-\u0345σ"),
        ("\u0345Σ", "\u0345σ"),
        ("\u0130", "i\u0307"),
        ("Ⓐ and ⓑ", "ⓐ-and-ⓑ"),
        ("\U0001F130\U0001F14A", "\U0001F130"),
        ("½ ① ²", "--"),
        ("😀€$©!?", ""),
        ("a\u00a0b\u200dc\u2013d", "abcd"),
        ("\u1c89\U00010d50", "\u1c8a\U00010d70"),
    ],
)
def test_slug(text, slug):
    assert _core.slugify(text) == slug
    assert _core.slugify(text=text) == slug


def test_ascii_text_gives_the_same_slug_on_both_paths():
    text = "".join(map(chr, range(128)))
    assert _core.slugify("é" + text) == "é" + _core.slugify(text)


def test_str_subclass_is_accepted():
    class Heading(str):
        pass

    assert _core.slugify(Heading("Some Heading")) == "some-heading"


@pytest.mark.parametrize(
    ("value", "error", "message"),
    [
        (b"bytes", TypeError, "'bytes' object is not an instance of 'str'"),
        (None, TypeError, "'NoneType' object is not an instance of 'str'"),
        ("lone \ud800 surrogate", UnicodeEncodeError, None),
    ],
)
def test_argument_that_is_not_convertible(value, error, message):
    with pytest.raises(error) as info:
        _core.slugify(value)
    if message is not None:
        assert str(info.value) == message
    assert getattr(info.value, "__notes__", None) == ["while processing 'text'"]
