"""A walk through velmora.terrik.common.formats.wkt: cut a well-known text
into tokens, read it as a tree of values, look inside the tree and write
values back as text.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/common_wkt.py

The stand-in platform holds and returns what it is given; the texts below
are what its small reader and writer make of them.
"""
from velmora.terrik import common

wkt = common.formats.wkt

TEXT = 'UNIT["metre", 1, AUTHORITY["EPSG", "9001"]]'


def tokens(text):
    """The (kind, text) of every token of a text, up to the end."""
    tokenizer = wkt.WktTokenizer(text)
    found = []
    while True:
        tokenizer.extract_next_token()
        token = tokenizer.current_token
        if token.type == wkt.WktTokenType.EOF:
            return found
        found.append((token.type.name, token.text))


def main():
    # Tokens come one at a time; each read of current_token is a new value.
    print("tokens:", " ".join("%s:%s" % pair for pair in tokens(TEXT)[:4]))
    tokenizer = wkt.WktTokenizer(TEXT)
    tokenizer.extract_next_token()
    first = tokenizer.current_token
    print("the first token is the keyword UNIT:", first.is_keyword_with_text("unit"),
          "at position", first.position)

    # The same text as a tree of values.
    unit = wkt.WktValue.create(TEXT)
    print("parsed:", type(unit).__name__, unit.name, "with", unit.count, "values")
    print("written back:", unit.to_string())

    # Children come back as WktValue; narrow them through the kinds' casts.
    children = list(unit)
    print("children:", [type(child).__name__ for child in children])
    name = wkt.WktString._cast_as(unit[0]).value.value
    factor = wkt.WktNumber._cast_as(unit[1]).value.value
    print("name %r, factor %g" % (name, factor))
    print("the first two by slice:", [child.to_string() for child in unit[0:2]])

    # Composite children by name, with an out-list for the try form.
    found = []
    print("has an AUTHORITY:", unit.try_get_composite_value("AUTHORITY", found), "->", found[0].to_string())
    print("its parent is the unit:", found[0].parent.name)
    print("no SPHEROID here:", unit.try_get_composite_value("SPHEROID", found), "->", found)
    factor_out = [0.0]
    print("factor through try_get_double:", unit.try_get_double(1, factor_out), factor_out)

    # Values built one by one write themselves in the same form.
    print("a number:", wkt.WktNumber(2.5).to_string(), "a string:", wkt.WktString('say "hi"').to_string())


if __name__ == "__main__":
    main()
