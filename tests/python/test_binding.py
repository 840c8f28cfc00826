"""Argument binding (call-shape TypeErrors) and the conversion rules of single
arguments with their parameter note."""

import collections

import pytest

from quenbrix import _core



def note_of(excinfo):
    return getattr(excinfo.value, "__notes__", None)


NINE = dict(
    root="/nowhere", note_paths=[], attachment_paths=[], note_exts=[".md"],
    directory_mode="off", prefer_directory_ids=False, note_links=[],
    heading_slugs=[], block_ids=[],
)

# (function, positional args, keyword args, message) for module functions.
MODULE_SHAPES = [
    ("slugify", (), {}, "slugify() missing 1 required positional argument: 'text'"),
    ("parse_text", (), {}, "parse_text() missing 1 required positional argument: 'source'"),
    ("parse_files", (), {}, "parse_files() missing 1 required positional argument: 'paths'"),
    ("tag_positions", (), {}, "tag_positions() missing 1 required positional argument: 'source'"),
    ("changed_text_index", (), {},
     "changed_text_index() missing 2 required positional arguments: 'paths' and 'texts'"),
    ("changed_text_index", (), {"texts": []},
     "changed_text_index() missing 1 required positional argument: 'paths'"),
    ("rename_noreplace", (), {},
     "rename_noreplace() missing 2 required positional arguments: 'source' and 'destination'"),
    ("search_literal", (), {"query": "q"},
     "search_literal() missing 1 required positional argument: 'texts'"),
    ("resolve_git_path", (), {},
     "resolve_git_path() missing 2 required positional arguments: 'tree' and 'relative'"),
    ("build_index", (), {},
     "build_index() missing 9 required positional arguments: 'root', 'note_paths', "
     "'attachment_paths', 'note_exts', 'directory_mode', 'prefer_directory_ids', "
     "'note_links', 'heading_slugs', and 'block_ids'"),
    ("build_index", ("/r", [], []), {"block_ids": [], "git_paths": None},
     "build_index() missing 5 required positional arguments: 'note_exts', 'directory_mode', "
     "'prefer_directory_ids', 'note_links', and 'heading_slugs'"),
    ("slugify", ("a", "b"), {}, "slugify() takes 1 positional arguments but 2 were given"),
    ("rename_noreplace", ("a", "b", "c"), {},
     "rename_noreplace() takes 2 positional arguments but 3 were given"),
    ("build_index", tuple(range(13)), {},
     "build_index() takes from 9 to 12 positional arguments but 13 were given"),
    ("slugify", ("a",), {"text": "b"}, "slugify() got multiple values for argument 'text'"),
    ("build_index", tuple(range(10)), {"absolute_links": True},
     "build_index() got multiple values for argument 'absolute_links'"),
    ("slugify", (), {"txt": "a"}, "slugify() got an unexpected keyword argument 'txt'"),
    ("search_literal", ([],), {"query": "q", "Query": "q"},
     "search_literal() got an unexpected keyword argument 'Query'"),
    # Too many positionals is reported before any keyword problem.
    ("slugify", ("a", "b"), {"nope": 1}, "slugify() takes 1 positional arguments but 2 were given"),
    # Keywords are checked in call order, before the missing check.
    ("changed_text_index", (), {"bad": 1, "texts": []},
     "changed_text_index() got an unexpected keyword argument 'bad'"),
]


@pytest.mark.parametrize(("name", "args", "kwargs", "message"), MODULE_SHAPES)
def test_module_function_call_shapes(name, args, kwargs, message):
    with pytest.raises(TypeError) as excinfo:
        getattr(_core, name)(*args, **kwargs)
    assert str(excinfo.value) == message
    assert note_of(excinfo) is None


def test_every_parameter_binds_by_keyword():
    assert _core.slugify(text="A b") == "a-b"
    # Nine required arguments bind; the conversion that follows is what fails.
    with pytest.raises(TypeError) as excinfo:
        _core.build_index(**dict(NINE, prefer_directory_ids=None))
    assert str(excinfo.value) == "'None' is not an instance of 'bool'"
    assert note_of(excinfo) == ["while processing 'prefer_directory_ids'"]


@pytest.mark.parametrize(
    ("extra", "message", "parameter"),
    [
        ({"absolute_links": None}, "'None' is not an instance of 'bool'", "absolute_links"),
        ({"absolute_links": 1}, "'int' object is not an instance of 'bool'", "absolute_links"),
        ({"physical_paths": []}, "'list' object is not an instance of 'dict'", "physical_paths"),
        ({"git_paths": "x"}, "'str' object is not an instance of 'dict'", "git_paths"),
    ],
)
def test_build_index_defaulted_parameters_are_converted_when_passed(extra, message, parameter):
    with pytest.raises(TypeError) as excinfo:
        _core.build_index(**NINE, **extra)
    assert str(excinfo.value) == message
    assert note_of(excinfo) == [f"while processing '{parameter}'"]


@pytest.mark.parametrize(
    ("value", "error", "message"),
    [
        (None, TypeError, "'NoneType' object is not an instance of 'str'"),
        (b"x", TypeError, "'bytes' object is not an instance of 'str'"),
        ("\ud800", UnicodeEncodeError, None),
    ],
)
def test_str_parameter_failures_carry_the_note(value, error, message):
    for call in (lambda: _core.slugify(value), lambda: _core.parse_text(value),
                 lambda: _core.tag_positions(source=value)):
        with pytest.raises(error) as excinfo:
            call()
        assert excinfo.type is error
        if message is not None:
            assert str(excinfo.value) == message
        assert len(note_of(excinfo)) == 1
        assert note_of(excinfo)[0] in ("while processing 'text'", "while processing 'source'")


# --- the conversion rules themselves, through the probe's convert(kind, value) ---

class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class Text(str):
    pass


def numpy_like(name, truth=None, module="numpy"):
    namespace = {"__module__": module}
    if truth is not None:
        namespace["__bool__"] = lambda self: truth
    return type(name, (), namespace)()


Pair = collections.namedtuple("Pair", "kind target")


@pytest.mark.parametrize(
    ("kind", "value", "expected"),
    [
        ("str", "héllo ✓", "héllo ✓"),
        ("str", Text("sub"), "sub"),
        ("str", "", ""),
        ("u64", 0, 0),
        ("u64", 2**64 - 1, 2**64 - 1),
        ("u64", True, 1),
        ("u64", Index(7), 7),
        ("i64", -(2**63), -(2**63)),
        ("i64", 2**63 - 1, 2**63 - 1),
        ("i64", Index(-3), -3),
        ("bool", True, True),
        ("bool", False, False),
        ("bool", numpy_like("bool_", truth=True), True),
        ("bool", numpy_like("bool", truth=False), False),
        ("tuple2", ("a", "b"), ("a", "b")),
        ("tuple2", Pair("a", None), ("a", None)),
        ("dict", {}, {}),
        ("dict", collections.OrderedDict(a=1), {"a": 1}),
    ],
)
def test_conversion_accepts(probe, kind, value, expected):
    assert probe.convert(kind, value) == expected


@pytest.mark.parametrize(
    ("kind", "value", "error", "message"),
    [
        ("str", 1, TypeError, "'int' object is not an instance of 'str'"),
        ("str", "a\udc80b", UnicodeEncodeError, None),
        ("u64", -1, OverflowError, None),
        ("u64", 2**64, OverflowError, None),
        ("u64", Index(-1), OverflowError, None),
        ("u64", 1.0, TypeError, "'float' object cannot be interpreted as an integer"),
        ("u64", "1", TypeError, "'str' object cannot be interpreted as an integer"),
        ("u64", None, TypeError, "'NoneType' object cannot be interpreted as an integer"),
        ("i64", 2**63, OverflowError, None),
        ("i64", -(2**63) - 1, OverflowError, None),
        ("i64", 1.5, TypeError, None),
        ("bool", 1, TypeError, "'int' object is not an instance of 'bool'"),
        ("bool", 0, TypeError, "'int' object is not an instance of 'bool'"),
        ("bool", None, TypeError, "'None' is not an instance of 'bool'"),
        ("bool", "True", TypeError, "'str' object is not an instance of 'bool'"),
        ("bool", numpy_like("bool_"), TypeError,
         "object of type 'bool_' does not define a '__bool__' conversion"),
        ("bool", numpy_like("bool_", truth=True, module="numpyish"), TypeError,
         "'bool_' object is not an instance of 'bool'"),
        ("bool", numpy_like("int_", truth=True), TypeError,
         "'int_' object is not an instance of 'bool'"),
        ("tuple2", ("a",), ValueError, "expected tuple of length 2, but got tuple of length 1"),
        ("tuple2", ("a", "b", "c"), ValueError,
         "expected tuple of length 2, but got tuple of length 3"),
        ("tuple2", ["a", "b"], TypeError, "'list' object is not an instance of 'tuple'"),
        ("dict", [("a", 1)], TypeError, "'list' object is not an instance of 'dict'"),
        ("dict", None, TypeError, "'NoneType' object is not an instance of 'dict'"),
    ],
)
def test_conversion_failure_keeps_its_class_and_message_and_gets_the_note(
        probe, kind, value, error, message):
    with pytest.raises(error) as excinfo:
        probe.convert(kind, value)
    assert excinfo.type is error
    if message is not None:
        assert str(excinfo.value) == message
    assert note_of(excinfo) == ["while processing 'value'"]


class Shouting(str):
    """A str subclass whose own methods would give other text: never consulted."""

    def isascii(self):
        return True

    def encode(self, *args, **kwargs):
        return b"SHOUT"

    def __str__(self):
        return "SHOUT"


# Texts of every storage width (ASCII, Latin-1, BMP, astral), short and long
# (megabytes), and subclasses.
TEXTS = [
    "plain", "caf\u00e9", "\u2014 dash", "emoji \U0001f600", "\u00e9" * 40 + "x" * 40,
    ("ab\u00e9" * 50_000) + "\U0001f600", "\u4e2d" * (2**20 + 1), Text("s\u00fcb"),
    Shouting("lo\u00fcd"), Shouting("quiet"),
]


@pytest.mark.parametrize("text", TEXTS, ids=range(len(TEXTS)))
def test_str_is_read_as_its_utf8_text(probe, text):
    expected = str.__str__(text)
    assert probe.convert("str", text) == expected
    # Two texts held at once must not share storage.
    other = "x\u00e9" + expected
    assert probe.convert("str_pair", (text, other)) == (expected, other)
    assert probe.convert("str_pair", (other, text)) == (other, expected)


@pytest.mark.parametrize("text", [
    "\ud800", "a\udc80b", "caf\u00e9 \udfff", "\u2014\ud83d", "\U0001f600 \udbff",
    "\u00e9" * 2**17 + "\ud800", "\u4e2d" * 2**20 + "\udc00",
], ids=range(7))
def test_lone_surrogate_fails_as_encoding_the_str_does(probe, text):
    with pytest.raises(UnicodeEncodeError) as expected:
        text.encode("utf-8")
    for call in (lambda: probe.convert("str", text), lambda: _core.parse_text(text)):
        with pytest.raises(UnicodeEncodeError) as excinfo:
            call()
        assert excinfo.type is UnicodeEncodeError
        assert excinfo.value.args == expected.value.args


def test_numpy_bool_whose_bool_raises_passes_that_error_on(probe):
    class Boom(Exception):
        pass

    def fail(self):
        raise Boom("no truth")

    value = type("bool_", (), {"__module__": "numpy", "__bool__": fail})()
    with pytest.raises(Boom) as excinfo:
        probe.convert("bool", value)
    assert note_of(excinfo) == ["while processing 'value'"]


def test_conversion_note_is_added_once_and_first_failure_wins(probe):
    # `kind` converts before `value`: with both bad, only `kind` is reported.
    with pytest.raises(TypeError) as excinfo:
        probe.convert(None, None)
    assert str(excinfo.value) == "'NoneType' object is not an instance of 'str'"
    assert note_of(excinfo) == ["while processing 'kind'"]


# --- methods: the instances come from the module's own functions ---

def search_matches():
    return _core.search_literal(["alpha", "beta"], "a")


def workspace_index():
    index, _, _ = _core.build_index(**dict(NINE, root="/", directory_mode="resolve"), physical_paths={})
    return index


METHOD_SHAPES = [
    (search_matches, "rows", (), {},
     "SearchMatches.rows() missing 2 required positional arguments: 'start' and 'stop'"),
    (search_matches, "rows", (0, 1, 2), {},
     "SearchMatches.rows() takes 2 positional arguments but 3 were given"),
    (search_matches, "rows_slice", (), {},
     "SearchMatches.rows_slice() missing 3 required positional arguments: "
     "'start', 'stop', and 'step'"),
    (search_matches, "rows_slice", (0,), {"start": 1, "stop": 2, "step": 1},
     "SearchMatches.rows_slice() got multiple values for argument 'start'"),
    (workspace_index, "resolve", ("a", None, 1), {},
     "WorkspaceIndex.resolve() takes from 1 to 2 positional arguments but 3 were given"),
    (workspace_index, "resolve", (), {"from_ix": None},
     "WorkspaceIndex.resolve() missing 1 required positional argument: 'target'"),
    (workspace_index, "outgoing", (), {},
     "WorkspaceIndex.outgoing() missing 1 required positional argument: 'note_ix'"),
    (workspace_index, "backlinks", (0, 1), {},
     "WorkspaceIndex.backlinks() takes 1 positional arguments but 2 were given"),
    (workspace_index, "preferred_id", (), {"ix": 0},
     "WorkspaceIndex.preferred_id() got an unexpected keyword argument 'ix'"),
    (workspace_index, "lookup_id", (), {},
     "WorkspaceIndex.lookup_id() missing 1 required positional argument: 'key'"),
    (workspace_index, "lookup_path", ("a",), {"rel": "b"},
     "WorkspaceIndex.lookup_path() got multiple values for argument 'rel'"),
]


@pytest.mark.parametrize(("make", "method", "args", "kwargs", "message"), METHOD_SHAPES)
def test_method_call_shapes(make, method, args, kwargs, message):
    instance = make()
    with pytest.raises(TypeError) as excinfo:
        getattr(instance, method)(*args, **kwargs)
    assert str(excinfo.value) == message


@pytest.mark.parametrize(
    "method",
    ["physical_path_snapshot", "changed_physical_path", "placeholders", "unique_placeholder_count"],
)
def test_no_argument_methods_reject_arguments(method):
    with pytest.raises(TypeError, match=r"takes no arguments \(1 given\)"):
        getattr(workspace_index(), method)(1)


@pytest.mark.parametrize(
    ("make", "method", "args", "error", "parameter"),
    [
        (search_matches, "rows", (-1, 1), OverflowError, "start"),
        (search_matches, "rows", (0, "1"), TypeError, "stop"),
        (search_matches, "rows_slice", (0, 1, 2**63), OverflowError, "step"),
        (workspace_index, "outgoing", (-1,), OverflowError, "note_ix"),
        (workspace_index, "resolve", ("a", -1), OverflowError, "from_ix"),
        (workspace_index, "resolve", (None,), TypeError, "target"),
        (workspace_index, "lookup_id", (b"k",), TypeError, "key"),
    ],
)
def test_method_argument_conversion_failures_carry_the_note(make, method, args, error, parameter):
    instance = make()
    with pytest.raises(error) as excinfo:
        getattr(instance, method)(*args)
    assert excinfo.type is error
    assert note_of(excinfo) == [f"while processing '{parameter}'"]


@pytest.mark.parametrize("make", [search_matches, workspace_index])
def test_instances_take_no_attributes_and_no_weak_references(make):
    import weakref

    instance = make()
    with pytest.raises(AttributeError):
        instance.extra = 1
    with pytest.raises(AttributeError):
        instance.__dict__
    with pytest.raises(TypeError):
        weakref.ref(instance)
    with pytest.raises(TypeError):
        type(instance)()


def test_search_matches_length_is_its_only_container_operation():
    matches = search_matches()
    assert len(matches) == 2 and bool(matches)
    with pytest.raises(TypeError):
        matches[0]
    with pytest.raises(TypeError):
        iter(matches)
    empty = _core.search_literal(["beta"], "zzz")
    assert len(empty) == 0 and not empty
