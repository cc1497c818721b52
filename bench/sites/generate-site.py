#!/usr/bin/python3
"""Writes a generated Zimra project for the benchmarks.

Three kinds of site, with the same pages and links:

  zmt   macro sources: pages\\pNNNNN.zmt use the user tags <Header> and
        <Footer> of the library module site.rm, and a script block that sets a
        few variables and loops to write a 50-row table (the compile
        benchmark).
  html  the same pages as plain .html sources, the table written out, at the
        project's root so that the sources lie as the compiled site does (the
        verification benchmark, and other link checkers on the same files).
  hugo  the same pages for the static site generator Hugo, to compare the
        compile benchmark with: a layout with header and footer partials and
        a loop over 50 rows, the page text and links as HTML content files.

Pages link to their neighbours and to a few pages further away, to anchors
made by id and by A NAME, to the style sheet, the logo and external URLs.
With --faults some pages get broken links and links to missing anchors, and
one produced image is linked from nowhere; the numbers planted are written to
expected.txt (one "name=count" line each) and printed.
"""

import argparse
import os
import sys

ROWS = 50


def page_name(index):
    return "index" if index == 0 else "p%05d" % index


def links_of(index, pages, faults):
    """The link lines of a page and the faults planted in it."""
    def target(step):
        return page_name((index + step) % pages) + ".html"

    lines = [
        '<p class="nav"><a href="%s">next</a> | <a href="%s">previous</a> | '
        '<a href="%s#sec1">section</a> | <a href="%s#sec2">named</a></p>'
        % (target(1), target(-1), target(7), target(-13)),
        '<p>See also <a href="%s">page %d</a>, <a href="%s">page %d</a> and '
        '<a href="https://example.org/ref/%d">the reference</a>; write to '
        '<a href="mailto:editor@example.org">the editor</a>.</p>'
        % (target(101), (index + 101) % pages, target(-257), (index - 257) % pages,
           index),
        '<p><a href="#sec1">this page</a> <a href="%s?from=%d">tracked</a> '
        '<a href="%s">in capitals</a></p>'
        % (target(3), index, target(5).upper()),
    ]
    planted = {"broken": 0, "anchor": 0}
    if faults and index % 50 == 7:
        lines.append('<p><a href="%s-old.html">an old page</a></p>' % page_name(index))
        planted["broken"] += 1
    if faults and index % 70 == 11:
        lines.append('<p><a href="%s#nosuch">a lost section</a></p>' % target(2))
        planted["anchor"] += 1
    if faults and index % 90 == 13:
        lines.append('<p><img src="img/missing%d.png" alt="gone"></p>' % index)
        planted["broken"] += 1
    return lines, planted


def body_text(index):
    words = ("Zimra builds this generated page number %d from a macro source "
             "with a shared header and footer. " % index) * 3
    return "<p>%s</p>" % words.strip()


def table_rows(index):
    rows = []
    total = 0
    for i in range(1, ROWS + 1):
        total += i
        rows.append("<tr><td>%d</td><td>%d</td><td>%d</td></tr>" % (i, i * (index + 1), total))
    return rows


HEADER_HTML = [
    "<!DOCTYPE html>",
    "<html><head><title>%s</title>",
    '<link href="style.css" rel="stylesheet"></head><body>',
    '<a name="top"></a><img src="img/logo.gif" alt="logo"> <a href="index.html">Home</a>',
]
FOOTER_HTML = [
    '<hr><p><a href="#top">Top</a> <a href="index.html#top">Home</a></p></body></html>',
]

MODULE = [
    "; the header and footer of every page",
    '&Header(title): W "<!DOCTYPE html>",!,"<html><head><title>",title,"</title>",!',
    ' W "<link href=""style.css"" rel=""stylesheet""></head><body>",!',
    ' W "<a name=""top""></a><img src=""img/logo.gif"" alt=""logo""> '
    '<a href=""index.html"">Home</a>"',
    "&",
    '&Footer: W "<hr><p><a href=""#top"">Top</a> <a href=""index.html#top"">Home</a>'
    '</p></body></html>"',
    "&",
]
# A user tag and a script block stand where they are written: the line end
# that follows them in the page ends their last line, so their code writes
# none there.


def html_page(index, pages, faults):
    title = "Page %d" % index
    links, planted = links_of(index, pages, faults)
    lines = [line.replace("%s", title) if "%s" in line else line for line in HEADER_HTML]
    lines += ['<h1 id="sec1">%s</h1>' % title, body_text(index)]
    lines.append('<table class="data">')
    lines += table_rows(index)
    lines.append("</table>")
    lines.append('<h2><a name="sec2">Second section</a></h2>')
    lines += links
    lines += FOOTER_HTML
    return lines, planted


def zmt_page(index, pages, faults):
    title = "Page %d" % index
    links, planted = links_of(index, pages, faults)
    lines = ['<Header title="%s">' % title, '<h1 id="sec1">%s</h1>' % title, body_text(index)]
    lines += [
        '<SCRIPT LANGUAGE="ZIMRA">',
        " S rows=%d,factor=%d,total=0" % (ROWS, index + 1),
        ' W "<table class=""data"">",!',
        ' F i=1:1:rows S total=total+i W "<tr><td>",i,"</td><td>",i*factor,"</td><td>",'
        'total,"</td></tr>",!',
        ' W "</table>"',
        "</SCRIPT>",
        '<h2><a name="sec2">Second section</a></h2>',
    ]
    lines += links
    lines.append("<Footer>")
    return lines, planted


HUGO_CONFIG = [
    'baseURL = "http://example.org/"',
    "uglyURLs = true",
    'disableKinds = ["taxonomy", "term", "RSS", "sitemap", "404", "section"]',
]
HUGO_HEADER = [
    "<!DOCTYPE html>",
    "<html><head><title>{{ .Title }}</title>",
    '<link href="style.css" rel="stylesheet"></head><body>',
    '<a name="top"></a><img src="img/logo.gif" alt="logo"> <a href="index.html">Home</a>',
]
HUGO_PAGE = [
    '{{ partial "header.html" . }}',
    "{{ .Content }}",
    '<table class="data">',
    "{{ $total := 0 }}{{ range $i := seq 50 }}{{ $total = add $total $i }}"
    "<tr><td>{{ $i }}</td><td>{{ mul $i $.Params.factor }}</td><td>{{ $total }}</td></tr>",
    "{{ end }}</table>",
    '{{ partial "footer.html" . }}',
]


def hugo_page(index, pages, faults):
    title = "Page %d" % index
    links, planted = links_of(index, pages, faults)
    lines = ["---", 'title: "%s"' % title, "factor: %d" % (index + 1), "---",
             '<h1 id="sec1">%s</h1>' % title, body_text(index),
             '<h2><a name="sec2">Second section</a></h2>'] + links
    return lines, planted


def generate_hugo(out, pages, faults):
    for folder in ("content", "layouts/_default", "layouts/partials", "static/img"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    write_lines(os.path.join(out, "hugo.toml"), HUGO_CONFIG)
    write_lines(os.path.join(out, "layouts", "partials", "header.html"), HUGO_HEADER)
    write_lines(os.path.join(out, "layouts", "partials", "footer.html"), FOOTER_HTML)
    for layout in ("_default/single.html", "index.html"):
        write_lines(os.path.join(out, "layouts", layout), HUGO_PAGE)
    for index in range(pages):
        lines, _ = hugo_page(index, pages, faults)
        name = "_index" if index == 0 else page_name(index)
        write_lines(os.path.join(out, "content", name + ".html"), lines)
    write_lines(os.path.join(out, "static", "style.css"),
                ["body { font-family: sans-serif; }", "table.data td { padding: 2px; }"])
    with open(os.path.join(out, "static", "img", "logo.gif"), "wb") as f:
        f.write(b"GIF89a\x01\x00\x01\x00\x00\x00\x00;")
    return {"pages": pages}


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def generate(out, pages, kind, faults):
    if kind == "hugo":
        return generate_hugo(out, pages, faults)
    os.makedirs(os.path.join(out, "img"), exist_ok=True)
    os.makedirs(os.path.join(out, "SITE"), exist_ok=True)
    if kind == "zmt":
        os.makedirs(os.path.join(out, "pages"), exist_ok=True)
    entries = []
    expected = {"broken": 0, "anchor": 0, "unreferenced": 0}
    for index in range(pages):
        name = page_name(index)
        if kind == "zmt":
            lines, planted = zmt_page(index, pages, faults)
            source = "pages\\%s.zmt" % name
            write_lines(os.path.join(out, "pages", name + ".zmt"), lines)
        else:
            lines, planted = html_page(index, pages, faults)
            source = "%s.html" % name
            write_lines(os.path.join(out, name + ".html"), lines)
        entries.append("%s*%s.html**0" % (source, name))
        for key, count in planted.items():
            expected[key] += count
    write_lines(os.path.join(out, "style.css"),
                ["body { font-family: sans-serif; }", "table.data td { padding: 2px; }"])
    with open(os.path.join(out, "img", "logo.gif"), "wb") as f:
        f.write(b"GIF89a\x01\x00\x01\x00\x00\x00\x00;")
    entries += ["style.css*style.css**0", "img\\logo.gif*img\\logo.gif**0"]
    if faults:
        with open(os.path.join(out, "img", "unused.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
        entries.append("img\\unused.png*img\\unused.png**0")
        expected["unreferenced"] += 1
    settings = ["*DST=SITE", "*SaveStyle=0"]
    if kind == "zmt":
        write_lines(os.path.join(out, "site.rm"), MODULE)
        entries.append("site.rm*site.html**0")
        settings.insert(1, "*Library=site")
    write_lines(os.path.join(out, "site.zmp"), entries + settings)
    expected["findings"] = expected["broken"] + expected["anchor"]
    write_lines(os.path.join(out, "expected.txt"),
                ["%s=%d" % (key, value) for key, value in sorted(expected.items())])
    return expected


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pages", type=int, default=1000, help="number of pages (at least 2)")
    parser.add_argument("--out", required=True, help="folder to write the project into")
    parser.add_argument("--kind", choices=("zmt", "html", "hugo"), default="zmt")
    parser.add_argument("--faults", action="store_true", help="plant broken links")
    args = parser.parse_args()
    if args.pages < 2:
        parser.error("--pages must be at least 2")
    expected = generate(args.out, args.pages, args.kind, args.faults)
    print(" ".join("%s=%d" % item for item in sorted(expected.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
