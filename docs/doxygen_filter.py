#!/usr/bin/env python3
"""Doxygen's input filter for the two public headers.

The headers are documented in plain C comments: a block before a declaration describes
it, a comment after a member on its line describes that member, and the comment that
opens the file describes the whole interface; only the longer function comments are
already Doxygen's /** ... */.  This filter hands Doxygen the same text with those
comments marked as documentation (/** ... */, /**< ... */ and a \\file block), line for
line, so that warnings name the right lines.  Section banners (/* ---- ... */) stay plain
comments: they head groups of declarations, not one of them.
"""
import re
import sys

COMMENT = re.compile(r"/\*.*?\*/", re.S)
# In documentation, Doxygen reads #word as a link and %word, <word>, &word; and @word
# as its own markup; the headers mean them as text (the #h and #@ lines of a
# leap-second list, per cent).
MARKUP = re.compile(r"([#%<>&])")


# "@param[out] year, month, day  civil fields": one description for several parameters,
# which Doxygen takes as one list only when the names are joined without spaces.
PARAM_LIST = re.compile(r"(@param(?:\[[a-z,]*\])?\s+)(\w+(?:\s*,\s*\w+)+)")


def text(doc):
    """A comment's words, escaped for Doxygen (its own @param and the like kept)."""
    doc = PARAM_LIST.sub(lambda m: m.group(1) + re.sub(r"\s+", "", m.group(2)), doc)
    return MARKUP.sub(r"\\\1", doc)


def mark(source):
    out = []
    last = 0
    first = True
    for m in COMMENT.finditer(source):
        body = m.group(0)
        out.append(source[last:m.start()])
        last = m.end()
        line_start = source.rfind("\n", 0, m.start()) + 1
        leading = source[line_start:m.start()].strip() == ""
        if body.startswith("/* -") or body.startswith("/*\n * -"):
            out.append(body)
        elif body.startswith("/**<"):
            out.append("/**<" + text(body[4:]))
        elif body.startswith("/**"):
            out.append("/**" + text(body[3:]))
        elif first and leading:
            out.append("/** \\file" + text(body[2:]))
        elif leading:
            out.append("/**" + text(body[2:]))
        else:
            out.append("/**<" + text(body[2:]))
        first = False
    out.append(source[last:])
    return "".join(out)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        sys.stdout.write(mark(f.read()))


if __name__ == "__main__":
    main()
