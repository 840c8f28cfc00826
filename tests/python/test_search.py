"""search_literal and the SearchMatches rows, as Python sees them."""

import gc
import os
import random
import subprocess
import sys
import threading
import weakref

import pytest

from quenbrix import _core
from quenbrix._core import SearchMatches, search_literal


def all_rows(result):
    return result.rows(0, len(result))


def notes_of(exc_info):
    return getattr(exc_info.value, "__notes__", [])


# ---- matching -------------------------------------------------------------

MATCH_CASES = [
    # (texts, query, rows)
    (["Hello World\nhello"], "HELLO", [(0, 1, 1, 0, "Hello World"), (0, 2, 1, 12, "hello")]),
    (["i", "I", "\u0130", "\u0131", "x"], "i", [(0, 1, 1, 0, "i"), (1, 1, 1, 0, "I"),
                                                  (2, 1, 1, 0, "\u0130"), (3, 1, 1, 0, "\u0131")]),
    (["i", "I", "\u0130", "\u0131"], "\u0130", [(0, 1, 1, 0, "i"), (1, 1, 1, 0, "I"),
                                                 (2, 1, 1, 0, "\u0130"), (3, 1, 1, 0, "\u0131")]),
    (["\u212a", "k"], "K", [(0, 1, 1, 0, "\u212a"), (1, 1, 1, 0, "k")]),
    (["Stra\u00dfe", "STRA\u1e9eE", "Strasse"], "stra\u00dfe",
     [(0, 1, 1, 0, "Stra\u00dfe"), (1, 1, 1, 0, "STRA\u1e9eE")]),
    (["Strasse"], "STRASSE", [(0, 1, 1, 0, "Strasse")]),
    (["\u1c89", "\u1c8a"], "\u1c8a", [(0, 1, 1, 0, "\u1c89"), (1, 1, 1, 0, "\u1c8a")]),
    (["a.b\naxb", "(x*)[y\\]"], ".", [(0, 1, 2, 1, "a.b")]),
    (["(x*)[y\\]"], "(X*)[Y\\]", [(0, 1, 1, 0, "(x*)[y\\]")]),
    (["\u00e9\u00e9 abc"], "ABC", [(0, 1, 4, 3, "\u00e9\u00e9 abc")]),
    (["\U0001f600x\n\U0001f600\U0001f600X"], "x",
     [(0, 1, 2, 1, "\U0001f600x"), (0, 2, 3, 5, "\U0001f600\U0001f600X")]),
    (["ab\r\ncd\r\n"], "CD", [(0, 2, 1, 4, "cd\r")]),
    (["x\nfoo"], "FOO", [(0, 2, 1, 2, "foo")]),
    (["abab\nab"], "ab", [(0, 1, 1, 0, "abab"), (0, 2, 1, 5, "ab")]),
    (["", "a\n"], "", [(0, 1, 1, 0, ""), (1, 1, 1, 0, "a"), (1, 2, 1, 2, "")]),
    (["a\nb", "a\nb"], "a\nb", []),
    ([], "a", []),
]


@pytest.mark.parametrize("texts, query, expected", MATCH_CASES)
def test_matching_cases(texts, query, expected):
    result = search_literal(texts, query)
    assert isinstance(result, SearchMatches)
    assert len(result) == len(expected)
    assert all_rows(result) == expected


def test_tuple_and_keywords_accepted():
    assert all_rows(search_literal(query="b", texts=("ab", "b"))) == [(0, 1, 2, 1, "ab"),
                                                                      (1, 1, 1, 0, "b")]


def test_str_subclasses():
    class S(str):
        pass

    assert all_rows(search_literal([S("xAy")], S("a"))) == [(0, 1, 2, 1, "xAy")]


# A pure-Python reference over an alphabet whose folding classes are written
# out here: k with the Kelvin sign, s with the long s, the four i's, the sharp
# s pair (never "ss"), the three sigmas.
CLASSES = [
    "aA", "kK\u212a", "sS\u017f", "iI\u0130\u0131", "\u00df\u1e9e", "\u00e9\u00c9",
    "\u03c3\u03c2\u03a3", "tT",
]
CLASS_OF = {c: cls for cls in CLASSES for c in cls}
ALPHABET = "".join(CLASSES) + " \n\r\U0001f600x-"


def same_letter(a, b):
    return a == b or b in CLASS_OF.get(a, "")


def reference(texts, query):
    rows = []
    if "\n" in query:
        return rows
    for ti, text in enumerate(texts):
        offset = 0
        for number, line in enumerate(text.split("\n"), 1):
            for col in range(len(line) - len(query) + 1):
                if all(same_letter(line[col + k], q) for k, q in enumerate(query)):
                    rows.append((ti, number, col + 1, offset + col, line))
                    break
            offset += len(line) + 1
    return rows


def test_agrees_with_reference_on_random_texts():
    rng = random.Random(2024)
    for _ in range(400):
        texts = ["".join(rng.choice(ALPHABET) for _ in range(rng.randrange(0, 80)))
                 for _ in range(rng.randrange(0, 6))]
        if texts and rng.random() < 0.7:
            source = rng.choice(texts)
            start = rng.randrange(0, len(source) + 1)
            piece = source[start:start + rng.randrange(1, 5)].replace("\n", "")
            query = "".join(rng.choice(CLASS_OF.get(c, c)) for c in piece)
        else:
            query = "".join(rng.choice(ALPHABET) for _ in range(rng.randrange(0, 4)))
        assert all_rows(search_literal(texts, query)) == reference(texts, query), (texts, query)


def test_many_texts_keep_text_order():
    texts = [f"note {i}\n" + ("the end\n" if i % 3 else "nothing\n") for i in range(5000)]
    expected = [(i, 2, 1, len(f"note {i}\n"), "the end") for i in range(5000) if i % 3]
    assert all_rows(search_literal(texts, "THE")) == expected


def test_concurrent_calls_agree():
    texts = [f"line {i} K\u212ak\n" * 50 for i in range(200)]
    expected = all_rows(search_literal(texts, "kk"))
    results = []

    def worker():
        results.append(all_rows(search_literal(texts, "kk")))

    threads = [threading.Thread(target=worker) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [expected] * 4


@pytest.mark.skipif(not os.path.isdir("/proc/self/task"), reason="needs /proc thread names")
def test_search_pool_built_even_for_no_texts():
    # A fresh interpreter, so that no earlier test has built the pool. The
    # kernel keeps 15 bytes of a thread name: "quenbrix-search-0" reads
    # "quenbrix-search".
    code = (
        "import os, sys; sys.path[:0] = [sys.argv[1]]\n"
        "from quenbrix._core import search_literal\n"
        "assert len(search_literal([], 'a')) == 0\n"
        "names = [open(f'/proc/self/task/{t}/comm').read().strip()"
        " for t in os.listdir('/proc/self/task')]\n"
        "print(names.count('quenbrix-search'))\n"
    )
    package = os.path.dirname(os.path.dirname(_core.__file__))
    out = subprocess.run([sys.executable, "-c", code, package], capture_output=True, text=True,
                         env=dict(os.environ, RAYON_NUM_THREADS="3"), check=True)
    assert out.stdout.strip() == "3"


# ---- errors ---------------------------------------------------------------

def test_texts_as_str_rejected():
    with pytest.raises(TypeError, match="Can't extract `str` to `Vec`") as exc:
        search_literal("abc", "a")
    assert notes_of(exc) == ["while processing 'texts'"]


@pytest.mark.parametrize("query, error, message", [
    (3, TypeError, "'int' object is not an instance of 'str'"),
    (None, TypeError, "'NoneType' object is not an instance of 'str'"),
    ("\ud800", UnicodeEncodeError, "surrogate"),
])
def test_bad_query(query, error, message):
    with pytest.raises(error, match=message) as exc:
        search_literal(["a"], query)
    assert notes_of(exc) == ["while processing 'query'"]


def test_texts_converted_before_query():
    with pytest.raises(TypeError) as exc:
        search_literal([1], 2)
    assert notes_of(exc) == ["while processing 'texts'"]


def test_query_past_size_limit():
    with pytest.raises(ValueError) as exc:
        search_literal(["a"], "a" * 1_000_000)
    assert str(exc.value) == ("invalid literal search: Compiled regex exceeds size limit "
                              "of 10485760 bytes.")
    assert len(search_literal(["a" * 10_000], "A" * 10_000)) == 1


@pytest.mark.parametrize("call, message", [
    (lambda: search_literal(), "search_literal() missing 2 required positional arguments: "
                               "'texts' and 'query'"),
    (lambda: search_literal([], "a", 1), "search_literal() takes 2 positional arguments but 3 "
                                         "were given"),
    (lambda: search_literal([], text="a"), "search_literal() got an unexpected keyword "
                                           "argument 'text'"),
])
def test_call_shape(call, message):
    with pytest.raises(TypeError) as exc:
        call()
    assert str(exc.value) == message


# ---- rows and rows_slice ----------------------------------------------------

def matches_of(count):
    return search_literal([f"m{i}" for i in range(count)], "m")


def row(i):
    return (i, 1, 1, 0, f"m{i}")


@pytest.mark.parametrize("start, stop, expected", [
    (0, 3, [0, 1, 2]),
    (1, 100, [1, 2]),
    (3, 5, []),
    (5, 1, []),
    (2, 2, []),
    (0, 2**64 - 1, [0, 1, 2]),
])
def test_rows(start, stop, expected):
    assert matches_of(3).rows(start, stop) == [row(i) for i in expected]


@pytest.mark.parametrize("start, stop, step, expected", [
    (0, 3, 1, [0, 1, 2]),
    (2, -1, -1, [2, 1, 0]),
    (0, 3, 2, [0, 2]),
    (5, 0, 1, []),
    (0, 3, 2**63 - 1, [0]),
    (2, -1, -2**63, [2]),
])
def test_rows_slice(start, stop, step, expected):
    assert matches_of(3).rows_slice(start, stop, step) == [row(i) for i in expected]


def test_rows_slice_stops_at_signed_overflow():
    assert matches_of(5).rows_slice(4, 2**63 - 1, 2**63 - 1) == [row(4)]


@pytest.mark.parametrize("args", [(-1, 2, 1), (3, 5, 1), (2, -2, -1)])
def test_rows_slice_index_out_of_range(args):
    with pytest.raises(IndexError, match="^search result index out of range$"):
        matches_of(3).rows_slice(*args)


def test_rows_slice_zero_step_checked_after_conversion():
    with pytest.raises(ValueError, match="^slice step cannot be zero$"):
        matches_of(3).rows_slice(0, 0, 0)
    with pytest.raises(OverflowError) as exc:
        matches_of(3).rows_slice(0, 2**63, 0)
    assert notes_of(exc) == ["while processing 'stop'"]


@pytest.mark.parametrize("method, args, error, parameter", [
    ("rows", (-1, 2), OverflowError, "start"),
    ("rows", (0, 2**64), OverflowError, "stop"),
    ("rows", (0, "1"), TypeError, "stop"),
    ("rows_slice", (0, 1, 2**63), OverflowError, "step"),
    ("rows_slice", (1.0, 1, 1), TypeError, "start"),
])
def test_row_argument_errors(method, args, error, parameter):
    with pytest.raises(error) as exc:
        getattr(matches_of(3), method)(*args)
    assert notes_of(exc) == [f"while processing '{parameter}'"]


def test_rows_accept_index_objects_and_keywords():
    class Two:
        def __index__(self):
            return 2

    m = matches_of(3)
    assert m.rows(start=Two(), stop=3) == [row(2)]
    assert m.rows_slice(stop=-1, step=-1, start=Two()) == [row(2), row(1), row(0)]


def test_rows_slice_agrees_with_python_slicing():
    rng = random.Random(99)
    for count in (0, 1, 2, 7):
        m = matches_of(count)
        rows = all_rows(m)
        for _ in range(200):
            s = slice(rng.randint(-10, 10), rng.randint(-10, 10), rng.choice([-3, -2, -1, 1, 2, 3]))
            assert m.rows_slice(*s.indices(count)) == rows[s], s


def test_line_texts_keep_carriage_return_and_empty_lines():
    m = search_literal(["ab\r\n\ncd"], "")
    assert all_rows(m) == [(0, 1, 1, 0, "ab\r"), (0, 2, 1, 4, ""), (0, 3, 1, 5, "cd")]


# ---- the object -------------------------------------------------------------

def test_length_and_truth():
    assert len(matches_of(0)) == 0 and not matches_of(0)
    assert len(matches_of(3)) == 3 and matches_of(3)


def test_class_shape():
    m = matches_of(1)
    assert SearchMatches.__doc__ is None
    assert SearchMatches.__module__ == "quenbrix._core"
    assert SearchMatches.rows.__text_signature__ == "($self, start, stop)"
    assert SearchMatches.rows_slice.__text_signature__ == "($self, start, stop, step)"
    with pytest.raises(TypeError):
        SearchMatches()
    with pytest.raises(TypeError):
        type("Sub", (SearchMatches,), {})
    with pytest.raises(AttributeError):
        m.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(m)
    with pytest.raises(TypeError):
        m[0]
    with pytest.raises(TypeError):
        iter(m)
    assert not gc.is_tracked(m)


def test_rows_survive_dropped_texts():
    texts = ["".join(["alpha ", str(i), "\nbeta"]) for i in range(3)]
    m = search_literal(texts, "BETA")
    del texts
    gc.collect()
    assert all_rows(m) == [(i, 2, 1, len(f"alpha {i}\n"), "beta") for i in range(3)]


def test_texts_released_with_result():
    text = "".join(["some ", "text"])
    before = sys.getrefcount(text)
    m = search_literal([text, text], "text")
    assert sys.getrefcount(text) == before + 2
    del m
    assert sys.getrefcount(text) == before


def test_no_reference_leak_over_many_searches():
    text = "".join(["x\u00e9 ", "k\nK"])
    query = "".join(["\u00e9", " "])
    texts = [text]
    before = (sys.getrefcount(text), sys.getrefcount(query), sys.getrefcount(texts))
    for _ in range(100_000):
        search_literal(texts, query).rows(0, 2)
    for bad in ("a" * 1_000_000, 5):
        with pytest.raises((ValueError, TypeError)):
            search_literal(texts, bad)
    assert (sys.getrefcount(text), sys.getrefcount(query), sys.getrefcount(texts)) == before


def test_module_lists_names():
    assert "SearchMatches" in _core.__all__ and "search_literal" in _core.__all__
