#!/usr/bin/env python3
"""Writes data/Tags.dat and data/Attributes.dat from the element table below.

Tags.dat: one line per element, the tag name, a blank and a comma text of
items "ATTRIBUTE=value". The value says what the attribute takes: a list of
keywords separated by "|", or a type beginning with "%":

  %TEXT any text          %URL one address       %URLS addresses
  %NUMBER an integer      %LENGTH pixels or %    %MULTILENGTH pixels, % or *
  %PIXELS pixels          %COLOR a colour        %SCRIPT script code
  %ID an identifier       %IDREF one id          %IDREFS ids
  %CHARSET a charset      %CHARSETS charsets     %CONTENTTYPE a MIME type
  %CONTENTTYPES types     %LANG a language code  %DATETIME a date and time
  %CHARACTER one char     %BOOL a boolean attribute (present or absent)
  %STYLE CSS declarations %LINKTYPES link types  %MEDIA media queries
  %COORDS coordinates     %TOKENS words          %TARGET a frame or window name

The lists cover HTML 4.01 (strict, transitional and frameset) and HTML5 (the
living standard): an element present in both gets the union of its
attributes. ALIGN is listed exactly for the elements HTML 4.01 gives it.

Attributes.dat: every attribute name of Tags.dat, one per line, sorted.

Both files are ASCII with CR LF line ends. Run with --check to compare the
files in data/ with what this script writes (exit status 1 when they differ).
"""

import os
import sys

# ---------------------------------------------------------------- attribute sets

CORE4 = ["ID=%ID", "CLASS=%TEXT", "STYLE=%STYLE", "TITLE=%TEXT"]
I18N4 = ["LANG=%LANG", "DIR=ltr|rtl"]
EVENTS4 = [n + "=%SCRIPT" for n in (
    "ONCLICK ONDBLCLICK ONMOUSEDOWN ONMOUSEUP ONMOUSEOVER ONMOUSEMOVE "
    "ONMOUSEOUT ONKEYPRESS ONKEYDOWN ONKEYUP").split()]
ATTRS4 = CORE4 + I18N4 + EVENTS4
FOCUS4 = ["ACCESSKEY=%CHARACTER", "TABINDEX=%NUMBER", "ONFOCUS=%SCRIPT", "ONBLUR=%SCRIPT"]

GLOBALS5 = [
    "ACCESSKEY=%CHARACTER",
    "AUTOCAPITALIZE=off|none|on|sentences|words|characters",
    "AUTOCORRECT=on|off",
    "AUTOFOCUS=%BOOL",
    "CLASS=%TEXT",
    "CONTENTEDITABLE=true|false|plaintext-only",
    "DIR=ltr|rtl|auto",
    "DRAGGABLE=true|false",
    "ENTERKEYHINT=enter|done|go|next|previous|search|send",
    "HIDDEN=hidden|until-found",
    "ID=%ID",
    "INERT=%BOOL",
    "INPUTMODE=none|text|tel|url|email|numeric|decimal|search",
    "IS=%TEXT",
    "ITEMID=%URL",
    "ITEMPROP=%TOKENS",
    "ITEMREF=%IDREFS",
    "ITEMSCOPE=%BOOL",
    "ITEMTYPE=%URLS",
    "LANG=%LANG",
    "NONCE=%TEXT",
    "POPOVER=auto|manual|hint",
    "SLOT=%TEXT",
    "SPELLCHECK=true|false",
    "STYLE=%STYLE",
    "TABINDEX=%NUMBER",
    "TITLE=%TEXT",
    "TRANSLATE=yes|no",
    "WRITINGSUGGESTIONS=true|false",
]
EVENTS5 = [n.upper() + "=%SCRIPT" for n in (
    "onabort onauxclick onbeforeinput onbeforematch onbeforetoggle onblur "
    "oncancel oncanplay oncanplaythrough onchange onclick onclose "
    "oncontextlost oncontextmenu oncontextrestored oncopy oncuechange oncut "
    "ondblclick ondrag ondragend ondragenter ondragleave ondragover "
    "ondragstart ondrop ondurationchange onemptied onended onerror onfocus "
    "onformdata oninput oninvalid onkeydown onkeypress onkeyup onload "
    "onloadeddata onloadedmetadata onloadstart onmousedown onmouseenter "
    "onmouseleave onmousemove onmouseout onmouseover onmouseup onpaste "
    "onpause onplay onplaying onprogress onratechange onreset onresize "
    "onscroll onscrollend onsecuritypolicyviolation onseeked onseeking "
    "onselect onslotchange onstalled onsubmit onsuspend ontimeupdate "
    "ontoggle onvolumechange onwaiting onwheel").split()]
WINDOW_EVENTS5 = [n.upper() + "=%SCRIPT" for n in (
    "onafterprint onbeforeprint onbeforeunload onhashchange "
    "onlanguagechange onmessage onmessageerror onoffline ononline "
    "onpagehide onpagereveal onpageshow onpageswap onpopstate "
    "onrejectionhandled onstorage onunhandledrejection onunload").split()]
ALL5 = GLOBALS5 + EVENTS5

# The values of ALIGN in HTML 4.01, by the element groups that share them.
ALIGN_BLOCK = "ALIGN=left|center|right|justify"          # P DIV H1-H6
ALIGN_OBJECT = "ALIGN=top|middle|bottom|left|right"      # IMG OBJECT APPLET IFRAME INPUT
ALIGN_CAPTION = "ALIGN=top|bottom|left|right"            # CAPTION LEGEND
ALIGN_TABLE = "ALIGN=left|center|right"                  # TABLE HR
ALIGN_CELL = "ALIGN=left|center|right|justify|char"      # COL COLGROUP TBODY THEAD TFOOT TR TD TH
CELL_ALIGN = [ALIGN_CELL, "CHAR=%CHARACTER", "CHAROFF=%LENGTH",
              "VALIGN=top|middle|bottom|baseline"]

REFERRER = ("REFERRERPOLICY=no-referrer|no-referrer-when-downgrade|origin|"
            "origin-when-cross-origin|same-origin|strict-origin|"
            "strict-origin-when-cross-origin|unsafe-url")
CROSSORIGIN = "CROSSORIGIN=anonymous|use-credentials"
FETCHPRIORITY = "FETCHPRIORITY=high|low|auto"
FORM_OVERRIDES = [
    "FORMACTION=%URL",
    "FORMENCTYPE=application/x-www-form-urlencoded|multipart/form-data|text/plain",
    "FORMMETHOD=get|post|dialog",
    "FORMNOVALIDATE=%BOOL",
    "FORMTARGET=%TARGET",
]
POPOVER_TARGET = ["POPOVERTARGET=%IDREF", "POPOVERTARGETACTION=toggle|show|hide"]
MEDIA_ELEMENT = ["SRC=%URL", CROSSORIGIN, "PRELOAD=none|metadata|auto", "AUTOPLAY=%BOOL",
                 "LOOP=%BOOL", "MUTED=%BOOL", "CONTROLS=%BOOL"]

# ------------------------------------------------------------------ elements
#
# name: (HTML 4.01 attributes or None when the element is not in HTML 4.01,
#        HTML5 attributes or None when the element is not in HTML5)
# The HTML5 lists hold only the element's own attributes; every HTML5 element
# also takes the global attributes and event handlers.

HEADING4 = ATTRS4 + [ALIGN_BLOCK]

ELEMENTS = {
    "A": (ATTRS4 + FOCUS4 + [
        "CHARSET=%CHARSET", "TYPE=%CONTENTTYPE", "NAME=%TEXT", "HREF=%URL",
        "HREFLANG=%LANG", "TARGET=%TARGET", "REL=%LINKTYPES", "REV=%LINKTYPES",
        "SHAPE=rect|circle|poly|default", "COORDS=%COORDS"],
        ["HREF=%URL", "TARGET=%TARGET", "DOWNLOAD=%TEXT", "PING=%URLS", "REL=%LINKTYPES",
         "HREFLANG=%LANG", "TYPE=%CONTENTTYPE", REFERRER]),
    "ABBR": (ATTRS4, []),
    "ACRONYM": (ATTRS4, None),
    "ADDRESS": (ATTRS4, []),
    "APPLET": (CORE4 + [
        "CODEBASE=%URL", "ARCHIVE=%TEXT", "CODE=%TEXT", "OBJECT=%TEXT", "ALT=%TEXT",
        "NAME=%TEXT", "WIDTH=%LENGTH", "HEIGHT=%LENGTH", ALIGN_OBJECT, "HSPACE=%PIXELS",
        "VSPACE=%PIXELS"], None),
    "AREA": (ATTRS4 + FOCUS4 + [
        "SHAPE=rect|circle|poly|default", "COORDS=%COORDS", "HREF=%URL", "NOHREF=%BOOL",
        "ALT=%TEXT", "TARGET=%TARGET"],
        ["ALT=%TEXT", "COORDS=%COORDS", "SHAPE=rect|circle|poly|default", "HREF=%URL",
         "TARGET=%TARGET", "DOWNLOAD=%TEXT", "PING=%URLS", "REL=%LINKTYPES", REFERRER]),
    "ARTICLE": (None, []),
    "ASIDE": (None, []),
    "AUDIO": (None, MEDIA_ELEMENT),
    "B": (ATTRS4, []),
    "BASE": (["HREF=%URL", "TARGET=%TARGET"], ["HREF=%URL", "TARGET=%TARGET"]),
    "BASEFONT": (["ID=%ID", "SIZE=%TEXT", "COLOR=%COLOR", "FACE=%TEXT"], None),
    "BDI": (None, []),
    "BDO": (CORE4 + ["LANG=%LANG", "DIR=ltr|rtl"], []),
    "BIG": (ATTRS4, None),
    "BLOCKQUOTE": (ATTRS4 + ["CITE=%URL"], ["CITE=%URL"]),
    "BODY": (ATTRS4 + [
        "ONLOAD=%SCRIPT", "ONUNLOAD=%SCRIPT", "BACKGROUND=%URL", "BGCOLOR=%COLOR",
        "TEXT=%COLOR", "LINK=%COLOR", "VLINK=%COLOR", "ALINK=%COLOR"], WINDOW_EVENTS5),
    "BR": (CORE4 + ["CLEAR=left|all|right|none"], []),
    "BUTTON": (ATTRS4 + FOCUS4 + [
        "NAME=%TEXT", "VALUE=%TEXT", "TYPE=button|submit|reset", "DISABLED=%BOOL"],
        ["DISABLED=%BOOL", "FORM=%IDREF", "NAME=%TEXT", "TYPE=submit|reset|button",
         "VALUE=%TEXT"] + FORM_OVERRIDES + POPOVER_TARGET +
        ["COMMAND=%TEXT", "COMMANDFOR=%IDREF"]),
    "CANVAS": (None, ["WIDTH=%NUMBER", "HEIGHT=%NUMBER"]),
    "CAPTION": (ATTRS4 + [ALIGN_CAPTION], []),
    "CENTER": (ATTRS4, None),
    "CITE": (ATTRS4, []),
    "CODE": (ATTRS4, []),
    "COL": (ATTRS4 + ["SPAN=%NUMBER", "WIDTH=%MULTILENGTH"] + CELL_ALIGN, ["SPAN=%NUMBER"]),
    "COLGROUP": (ATTRS4 + ["SPAN=%NUMBER", "WIDTH=%MULTILENGTH"] + CELL_ALIGN,
                 ["SPAN=%NUMBER"]),
    "DATA": (None, ["VALUE=%TEXT"]),
    "DATALIST": (None, []),
    "DD": (ATTRS4, []),
    "DEL": (ATTRS4 + ["CITE=%URL", "DATETIME=%DATETIME"], ["CITE=%URL", "DATETIME=%DATETIME"]),
    "DETAILS": (None, ["OPEN=%BOOL", "NAME=%TEXT"]),
    "DFN": (ATTRS4, []),
    "DIALOG": (None, ["OPEN=%BOOL", "CLOSEDBY=any|closerequest|none"]),
    "DIR": (ATTRS4 + ["COMPACT=%BOOL"], None),
    "DIV": (ATTRS4 + [ALIGN_BLOCK], []),
    "DL": (ATTRS4 + ["COMPACT=%BOOL"], []),
    "DT": (ATTRS4, []),
    "EM": (ATTRS4, []),
    "EMBED": (None, ["SRC=%URL", "TYPE=%CONTENTTYPE", "WIDTH=%NUMBER", "HEIGHT=%NUMBER"]),
    "FIELDSET": (ATTRS4, ["DISABLED=%BOOL", "FORM=%IDREF", "NAME=%TEXT"]),
    "FIGCAPTION": (None, []),
    "FIGURE": (None, []),
    "FONT": (CORE4 + I18N4 + ["SIZE=%TEXT", "COLOR=%COLOR", "FACE=%TEXT"], None),
    "FOOTER": (None, []),
    "FORM": (ATTRS4 + [
        "ACTION=%URL", "METHOD=get|post", "ENCTYPE=%CONTENTTYPE", "ACCEPT=%CONTENTTYPES",
        "NAME=%TEXT", "ONSUBMIT=%SCRIPT", "ONRESET=%SCRIPT", "TARGET=%TARGET",
        "ACCEPT-CHARSET=%CHARSETS"],
        ["ACCEPT-CHARSET=%CHARSETS", "ACTION=%URL", "AUTOCOMPLETE=on|off",
         "ENCTYPE=application/x-www-form-urlencoded|multipart/form-data|text/plain",
         "METHOD=get|post|dialog", "NAME=%TEXT", "NOVALIDATE=%BOOL", "TARGET=%TARGET",
         "REL=%LINKTYPES"]),
    "FRAME": (CORE4 + [
        "LONGDESC=%URL", "NAME=%TEXT", "SRC=%URL", "FRAMEBORDER=1|0", "MARGINWIDTH=%PIXELS",
        "MARGINHEIGHT=%PIXELS", "NORESIZE=%BOOL", "SCROLLING=yes|no|auto"], None),
    "FRAMESET": (CORE4 + [
        "ROWS=%MULTILENGTH", "COLS=%MULTILENGTH", "ONLOAD=%SCRIPT", "ONUNLOAD=%SCRIPT"], None),
    "H1": (HEADING4, []),
    "H2": (HEADING4, []),
    "H3": (HEADING4, []),
    "H4": (HEADING4, []),
    "H5": (HEADING4, []),
    "H6": (HEADING4, []),
    "HEAD": (I18N4 + ["PROFILE=%URL"], []),
    "HEADER": (None, []),
    "HGROUP": (None, []),
    "HR": (ATTRS4 + [ALIGN_TABLE, "NOSHADE=%BOOL", "SIZE=%PIXELS", "WIDTH=%LENGTH"], []),
    "HTML": (I18N4 + ["VERSION=%TEXT"], ["XMLNS=%URL"]),
    "I": (ATTRS4, []),
    "IFRAME": (CORE4 + [
        "LONGDESC=%URL", "NAME=%TEXT", "SRC=%URL", "FRAMEBORDER=1|0", "MARGINWIDTH=%PIXELS",
        "MARGINHEIGHT=%PIXELS", "SCROLLING=yes|no|auto", ALIGN_OBJECT, "HEIGHT=%LENGTH",
        "WIDTH=%LENGTH"],
        ["SRC=%URL", "SRCDOC=%TEXT", "NAME=%TEXT", "SANDBOX=%TOKENS", "ALLOW=%TEXT",
         "ALLOWFULLSCREEN=%BOOL", "WIDTH=%NUMBER", "HEIGHT=%NUMBER", REFERRER,
         "LOADING=eager|lazy"]),
    "IMG": (ATTRS4 + [
        "SRC=%URL", "ALT=%TEXT", "LONGDESC=%URL", "NAME=%TEXT", "HEIGHT=%LENGTH",
        "WIDTH=%LENGTH", "USEMAP=%URL", "ISMAP=%BOOL", ALIGN_OBJECT, "BORDER=%PIXELS",
        "HSPACE=%PIXELS", "VSPACE=%PIXELS"],
        ["ALT=%TEXT", "SRC=%URL", "SRCSET=%TEXT", "SIZES=%TEXT", CROSSORIGIN,
         "USEMAP=%URL", "ISMAP=%BOOL", "WIDTH=%NUMBER", "HEIGHT=%NUMBER", REFERRER,
         "DECODING=sync|async|auto", "LOADING=eager|lazy", FETCHPRIORITY]),
    "INPUT": (ATTRS4 + FOCUS4 + [
        "TYPE=text|password|checkbox|radio|submit|reset|file|hidden|image|button",
        "NAME=%TEXT", "VALUE=%TEXT", "CHECKED=%BOOL", "DISABLED=%BOOL", "READONLY=%BOOL",
        "SIZE=%NUMBER", "MAXLENGTH=%NUMBER", "SRC=%URL", "ALT=%TEXT", "USEMAP=%URL",
        "ISMAP=%BOOL", "ONSELECT=%SCRIPT", "ONCHANGE=%SCRIPT", "ACCEPT=%CONTENTTYPES",
        ALIGN_OBJECT],
        ["ACCEPT=%CONTENTTYPES", "ALT=%TEXT", "AUTOCOMPLETE=%TOKENS", "CHECKED=%BOOL",
         "DIRNAME=%TEXT", "DISABLED=%BOOL", "FORM=%IDREF"] + FORM_OVERRIDES +
        ["HEIGHT=%NUMBER", "LIST=%IDREF", "MAX=%TEXT", "MAXLENGTH=%NUMBER", "MIN=%TEXT",
         "MINLENGTH=%NUMBER", "MULTIPLE=%BOOL", "NAME=%TEXT", "PATTERN=%TEXT",
         "PLACEHOLDER=%TEXT", "READONLY=%BOOL", "REQUIRED=%BOOL", "SIZE=%NUMBER", "SRC=%URL",
         "STEP=%TEXT",
         "TYPE=hidden|text|search|tel|url|email|password|date|month|week|time|"
         "datetime-local|number|range|color|checkbox|radio|file|submit|image|reset|button",
         "VALUE=%TEXT", "WIDTH=%NUMBER", "CAPTURE=user|environment", "ALPHA=%BOOL",
         "COLORSPACE=limited-srgb|display-p3"] + POPOVER_TARGET),
    "INS": (ATTRS4 + ["CITE=%URL", "DATETIME=%DATETIME"], ["CITE=%URL", "DATETIME=%DATETIME"]),
    "ISINDEX": (CORE4 + I18N4 + ["PROMPT=%TEXT"], None),
    "KBD": (ATTRS4, []),
    "KEYGEN": (None, ["AUTOFOCUS=%BOOL", "CHALLENGE=%TEXT", "DISABLED=%BOOL", "FORM=%IDREF",
                      "KEYTYPE=rsa", "NAME=%TEXT"]),
    "LABEL": (ATTRS4 + ["FOR=%IDREF", "ACCESSKEY=%CHARACTER", "ONFOCUS=%SCRIPT",
                        "ONBLUR=%SCRIPT"], ["FOR=%IDREF"]),
    "LEGEND": (ATTRS4 + ["ACCESSKEY=%CHARACTER", ALIGN_CAPTION], []),
    "LI": (ATTRS4 + ["TYPE=disc|square|circle|1|a|A|i|I", "VALUE=%NUMBER"], ["VALUE=%NUMBER"]),
    "LINK": (ATTRS4 + [
        "CHARSET=%CHARSET", "HREF=%URL", "HREFLANG=%LANG", "TYPE=%CONTENTTYPE",
        "REL=%LINKTYPES", "REV=%LINKTYPES", "MEDIA=%MEDIA", "TARGET=%TARGET"],
        ["HREF=%URL", CROSSORIGIN, "REL=%LINKTYPES", "MEDIA=%MEDIA", "INTEGRITY=%TEXT",
         "HREFLANG=%LANG", "TYPE=%CONTENTTYPE", REFERRER, "SIZES=%TOKENS",
         "IMAGESRCSET=%TEXT", "IMAGESIZES=%TEXT", "AS=%TEXT", "BLOCKING=render",
         "COLOR=%COLOR", "DISABLED=%BOOL", FETCHPRIORITY]),
    "MAIN": (None, []),
    "MAP": (ATTRS4 + ["NAME=%TEXT"], ["NAME=%TEXT"]),
    "MARK": (None, []),
    "MATH": (None, ["XMLNS=%URL", "DISPLAY=block|inline"]),
    "MENU": (ATTRS4 + ["COMPACT=%BOOL"], []),
    "META": (I18N4 + ["HTTP-EQUIV=%TEXT", "NAME=%TEXT", "CONTENT=%TEXT", "SCHEME=%TEXT"],
             ["NAME=%TEXT", "HTTP-EQUIV=content-type|default-style|refresh|x-ua-compatible|"
              "content-security-policy", "CONTENT=%TEXT", "CHARSET=%CHARSET", "MEDIA=%MEDIA"]),
    "METER": (None, ["VALUE=%TEXT", "MIN=%TEXT", "MAX=%TEXT", "LOW=%TEXT", "HIGH=%TEXT",
                     "OPTIMUM=%TEXT"]),
    "NAV": (None, []),
    "NOFRAMES": (ATTRS4, None),
    "NOSCRIPT": (ATTRS4, []),
    "OBJECT": (ATTRS4 + [
        "DECLARE=%BOOL", "CLASSID=%URL", "CODEBASE=%URL", "DATA=%URL", "TYPE=%CONTENTTYPE",
        "CODETYPE=%CONTENTTYPE", "ARCHIVE=%URLS", "STANDBY=%TEXT", "HEIGHT=%LENGTH",
        "WIDTH=%LENGTH", "USEMAP=%URL", "NAME=%TEXT", "TABINDEX=%NUMBER", ALIGN_OBJECT,
        "BORDER=%PIXELS", "HSPACE=%PIXELS", "VSPACE=%PIXELS"],
        ["DATA=%URL", "TYPE=%CONTENTTYPE", "NAME=%TEXT", "FORM=%IDREF", "WIDTH=%NUMBER",
         "HEIGHT=%NUMBER"]),
    "OL": (ATTRS4 + ["TYPE=1|a|A|i|I", "COMPACT=%BOOL", "START=%NUMBER"],
           ["REVERSED=%BOOL", "START=%NUMBER", "TYPE=1|a|A|i|I"]),
    "OPTGROUP": (ATTRS4 + ["DISABLED=%BOOL", "LABEL=%TEXT"], ["DISABLED=%BOOL", "LABEL=%TEXT"]),
    "OPTION": (ATTRS4 + ["SELECTED=%BOOL", "DISABLED=%BOOL", "LABEL=%TEXT", "VALUE=%TEXT"],
               ["DISABLED=%BOOL", "LABEL=%TEXT", "SELECTED=%BOOL", "VALUE=%TEXT"]),
    "OUTPUT": (None, ["FOR=%IDREFS", "FORM=%IDREF", "NAME=%TEXT"]),
    "P": (ATTRS4 + [ALIGN_BLOCK], []),
    "PARAM": (["ID=%ID", "NAME=%TEXT", "VALUE=%TEXT", "VALUETYPE=data|ref|object",
               "TYPE=%CONTENTTYPE"], None),
    "PICTURE": (None, []),
    "PRE": (ATTRS4 + ["WIDTH=%NUMBER"], []),
    "PROGRESS": (None, ["VALUE=%TEXT", "MAX=%TEXT"]),
    "Q": (ATTRS4 + ["CITE=%URL"], ["CITE=%URL"]),
    "RP": (None, []),
    "RT": (None, []),
    "RUBY": (None, []),
    "S": (ATTRS4, []),
    "SAMP": (ATTRS4, []),
    "SCRIPT": (["CHARSET=%CHARSET", "TYPE=%CONTENTTYPE", "LANGUAGE=%TEXT", "SRC=%URL",
                "DEFER=%BOOL", "EVENT=%TEXT", "FOR=%TEXT"],
               ["SRC=%URL", "TYPE=%CONTENTTYPE", "NOMODULE=%BOOL", "ASYNC=%BOOL",
                "DEFER=%BOOL", CROSSORIGIN, "INTEGRITY=%TEXT", REFERRER, "BLOCKING=render",
                FETCHPRIORITY]),
    "SEARCH": (None, []),
    "SECTION": (None, []),
    "SELECT": (ATTRS4 + [
        "NAME=%TEXT", "SIZE=%NUMBER", "MULTIPLE=%BOOL", "DISABLED=%BOOL", "TABINDEX=%NUMBER",
        "ONFOCUS=%SCRIPT", "ONBLUR=%SCRIPT", "ONCHANGE=%SCRIPT"],
        ["AUTOCOMPLETE=%TOKENS", "DISABLED=%BOOL", "FORM=%IDREF", "MULTIPLE=%BOOL",
         "NAME=%TEXT", "REQUIRED=%BOOL", "SIZE=%NUMBER"]),
    "SLOT": (None, ["NAME=%TEXT"]),
    "SMALL": (ATTRS4, []),
    "SOURCE": (None, ["TYPE=%CONTENTTYPE", "MEDIA=%MEDIA", "SRC=%URL", "SRCSET=%TEXT",
                      "SIZES=%TEXT", "WIDTH=%NUMBER", "HEIGHT=%NUMBER"]),
    "SPAN": (ATTRS4, []),
    "STRIKE": (ATTRS4, None),
    "STRONG": (ATTRS4, []),
    "STYLE": (I18N4 + ["TYPE=%CONTENTTYPE", "MEDIA=%MEDIA", "TITLE=%TEXT"],
              ["MEDIA=%MEDIA", "BLOCKING=render"]),
    "SUB": (ATTRS4, []),
    "SUMMARY": (None, []),
    "SUP": (ATTRS4, []),
    "SVG": (None, ["XMLNS=%URL", "WIDTH=%LENGTH", "HEIGHT=%LENGTH", "VIEWBOX=%TEXT",
                   "PRESERVEASPECTRATIO=%TEXT"]),
    "TABLE": (ATTRS4 + [
        "SUMMARY=%TEXT", "WIDTH=%LENGTH", "BORDER=%PIXELS",
        "FRAME=void|above|below|hsides|lhs|rhs|vsides|box|border",
        "RULES=none|groups|rows|cols|all", "CELLSPACING=%LENGTH", "CELLPADDING=%LENGTH",
        ALIGN_TABLE, "BGCOLOR=%COLOR"], []),
    "TBODY": (ATTRS4 + CELL_ALIGN, []),
    "TD": (ATTRS4 + [
        "ABBR=%TEXT", "AXIS=%TEXT", "HEADERS=%IDREFS", "SCOPE=row|col|rowgroup|colgroup",
        "ROWSPAN=%NUMBER", "COLSPAN=%NUMBER"] + CELL_ALIGN + [
        "NOWRAP=%BOOL", "BGCOLOR=%COLOR", "WIDTH=%LENGTH", "HEIGHT=%LENGTH"],
        ["COLSPAN=%NUMBER", "ROWSPAN=%NUMBER", "HEADERS=%IDREFS"]),
    "TEMPLATE": (None, ["SHADOWROOTMODE=open|closed", "SHADOWROOTDELEGATESFOCUS=%BOOL",
                        "SHADOWROOTCLONABLE=%BOOL", "SHADOWROOTSERIALIZABLE=%BOOL"]),
    "TEXTAREA": (ATTRS4 + FOCUS4 + [
        "NAME=%TEXT", "ROWS=%NUMBER", "COLS=%NUMBER", "DISABLED=%BOOL", "READONLY=%BOOL",
        "ONSELECT=%SCRIPT", "ONCHANGE=%SCRIPT"],
        ["AUTOCOMPLETE=%TOKENS", "COLS=%NUMBER", "DIRNAME=%TEXT", "DISABLED=%BOOL",
         "FORM=%IDREF", "MAXLENGTH=%NUMBER", "MINLENGTH=%NUMBER", "NAME=%TEXT",
         "PLACEHOLDER=%TEXT", "READONLY=%BOOL", "REQUIRED=%BOOL", "ROWS=%NUMBER",
         "WRAP=soft|hard"]),
    "TFOOT": (ATTRS4 + CELL_ALIGN, []),
    "TH": (ATTRS4 + [
        "ABBR=%TEXT", "AXIS=%TEXT", "HEADERS=%IDREFS", "SCOPE=row|col|rowgroup|colgroup",
        "ROWSPAN=%NUMBER", "COLSPAN=%NUMBER"] + CELL_ALIGN + [
        "NOWRAP=%BOOL", "BGCOLOR=%COLOR", "WIDTH=%LENGTH", "HEIGHT=%LENGTH"],
        ["ABBR=%TEXT", "COLSPAN=%NUMBER", "ROWSPAN=%NUMBER", "HEADERS=%IDREFS",
         "SCOPE=row|col|rowgroup|colgroup"]),
    "THEAD": (ATTRS4 + CELL_ALIGN, []),
    "TIME": (None, ["DATETIME=%DATETIME"]),
    "TITLE": (I18N4, []),
    "TR": (ATTRS4 + CELL_ALIGN + ["BGCOLOR=%COLOR"], []),
    "TRACK": (None, ["KIND=subtitles|captions|descriptions|chapters|metadata", "SRC=%URL",
                     "SRCLANG=%LANG", "LABEL=%TEXT", "DEFAULT=%BOOL"]),
    "TT": (ATTRS4, None),
    "U": (ATTRS4, []),
    "UL": (ATTRS4 + ["TYPE=disc|square|circle", "COMPACT=%BOOL"], []),
    "VAR": (ATTRS4, []),
    "VIDEO": (None, MEDIA_ELEMENT + ["POSTER=%URL", "PLAYSINLINE=%BOOL", "WIDTH=%NUMBER",
                                     "HEIGHT=%NUMBER"]),
    "WBR": (None, []),
}

# HTML 4.01 elements that take ALIGN; the check below keeps the table honest.
ALIGN_ELEMENTS = set(
    "APPLET CAPTION COL COLGROUP DIV H1 H2 H3 H4 H5 H6 HR IFRAME IMG INPUT LEGEND "
    "OBJECT P TABLE TBODY TD TFOOT TH THEAD TR".split())


def merge(*lists):
    """Items in first-seen order; a later item for the same attribute with
    keyword values adds its keywords to the earlier ones."""
    items = {}
    for lst in lists:
        for item in lst:
            name, value = item.split("=", 1)
            if name not in items:
                items[name] = value
            elif value != items[name]:
                old = items[name]
                if old.startswith("%") or value.startswith("%"):
                    continue  # keep the first description
                words = old.split("|")
                words += [w for w in value.split("|") if w not in words]
                items[name] = "|".join(words)
    return items


def element_items(name):
    html4, html5 = ELEMENTS[name]
    lists = []
    if html4 is not None:
        lists.append(html4)
    if html5 is not None:
        lists.append(html5)
        lists.append(ALL5)
    return merge(*lists)


def build():
    tag_lines = []
    attributes = set()
    for name in sorted(ELEMENTS):
        items = element_items(name)
        if ("ALIGN" in items) != (name in ALIGN_ELEMENTS):
            raise SystemExit("ALIGN wrong for " + name)
        for attribute, value in items.items():
            for text in (attribute, value):
                if any(c in text for c in ' ,"\t') or not text.isascii():
                    raise SystemExit("bad item %s=%s" % (attribute, value))
            attributes.add(attribute)
        tag_lines.append(name + " " + ",".join(a + "=" + v for a, v in items.items()))
    tags = "".join(line + "\r\n" for line in tag_lines).encode("cp1251")
    attrs = "".join(a + "\r\n" for a in sorted(attributes)).encode("cp1251")
    return tags, attrs


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = os.path.join(here, "..", "data")
    check = "--check" in sys.argv[1:]
    tags, attrs = build()
    status = 0
    for name, content in (("Tags.dat", tags), ("Attributes.dat", attrs)):
        path = os.path.join(data, name)
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == content
            except OSError:
                same = False
            if not same:
                print(name + " differs from scripts/gen-tag-database.py; run it", file=sys.stderr)
                status = 1
        else:
            with open(path, "wb") as f:
                f.write(content)
    return status


if __name__ == "__main__":
    sys.exit(main())
