// SVG logos the checker must accept or refuse, with what a refusal says.
// image_test.cpp checks the verdicts; image_posix_test.cpp has xmllint read
// the same documents, so that "well-formed" means what a real XML parser
// means by it.
#pragma once

#include <string_view>

namespace imagetest {

// One document with two separate verdicts. A row with an empty found is well-formed too, but a
// refused one may be either: a script element is good XML and still refused. The rows fill the
// fields by position, so a field added or moved here changes the meaning of the whole table. The
// views point at string literals, which last as long as the program.
struct SvgCase {
  // The row's own place in this header, taken from __LINE__. More than one test walks the table,
  // so a failure has to lead here and not to the loop that met it.
  int line;
  // Made from a literal, so the view ends at the first NUL and a row cannot contain one this way.
  // Other raw bytes are fine, but a \x escape takes in all hex digits that follow it: \xE9 before
  // a letter from a to f needs the literal split in two.
  std::string_view svg;
  std::string_view found;  // empty: accepted
  // Does not follow from found: the unclosed <!DOCTYPE html><p>hi is false here, yet it is
  // reported as HTML and not as broken XML.
  bool wellFormed;         // what xmllint says
};

// Leaves the start tag open, so a row goes on with attributes, which need their own leading space,
// or closes it with > or />. It has to be a macro because only literals join with their
// neighbours; a constexpr variable would not.
#define SVG_OPEN "<svg xmlns=\"http://www.w3.org/2000/svg\""

// Several rows depend on a detail. p:a and q:a count as one attribute given twice because both
// prefixes stand for urn:x. The byte \xE9 is accepted only under its iso-8859-1 declaration, as
// alone it is invalid UTF-8. In u\72l(x) the escape is the letter r, which makes it url(x). A root
// named svg is refused when its namespace is another one, but accepted with none. Being inline,
// the table is one object for all the sources that include it.
inline constexpr SvgCase kSvgCases[] = {
    // Accepted.
    {__LINE__, SVG_OPEN "/>", "", true},
    {__LINE__, "<svg/>", "", true},  // the namespace is added when embedded
    {__LINE__, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n" SVG_OPEN "/>", "",
     true},
    {__LINE__, "<?xml version='1.0' encoding='iso-8859-1'?>" SVG_OPEN "><title>caf\xE9</title></svg>", "",
     true},
    {__LINE__,
     "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
     "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n" SVG_OPEN "/>",
     "", true},
    {__LINE__, "<!-- made by hand --><?pi data?>\n" SVG_OPEN "><!--x--></svg>\n<!-- end -->\n", "", true},
    {__LINE__, SVG_OPEN "><style><![CDATA[ rect { fill: #333 } a > b {} ]]></style></svg>", "", true},
    {__LINE__, SVG_OPEN "><text>&lt;&amp;&gt;&quot;&apos;&#65;&#x263A;</text></svg>", "", true},
    {__LINE__,
     SVG_OPEN " xmlns:xlink=\"http://www.w3.org/1999/xlink\"><defs><path id=\"p\" d=\"M0 0h1\"/></defs>"
              "<use xlink:href=\"#p\"/><use href=\"  #p\"/></svg>",
     "", true},
    {__LINE__, SVG_OPEN "><image href=\"data:image/png;base64,iVBORw0KGgo=\"/></svg>", "", true},
    {__LINE__, SVG_OPEN "><rect fill=\"url(#g)\" style=\"stroke: url( '#g' )\"/></svg>", "", true},
    {__LINE__, "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:g/></svg:svg>", "", true},
    {__LINE__,
     SVG_OPEN " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" inkscape:version=\"1.2\">"
              "<inkscape:path-effect/></svg>",
     "", true},
    {__LINE__, SVG_OPEN "\n  width = '10'\theight=\"5\" ><g\n/></svg >", "", true},
    {__LINE__, SVG_OPEN "><\xE5\x9B\xBE/></svg>", "", true},  // a name of CJK letters

    // Not well-formed.
    {__LINE__, SVG_OPEN ">",
     "an SVG document that is not well-formed XML: an element that is not closed `svg` (line 1)", false},
    {__LINE__, SVG_OPEN "><g></svg>",
     "an SVG document that is not well-formed XML: an end tag that does not match `svg` (line 1)", false},
    {__LINE__, SVG_OPEN " a=\"1\" a=\"2\"/>",
     "an SVG document that is not well-formed XML: an attribute given twice `a` (line 1)", false},
    {__LINE__, SVG_OPEN " xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" p:a=\"1\" q:a=\"2\"/>",
     "an SVG document that is not well-formed XML: an attribute given twice `a` (line 1)", false},
    {__LINE__, SVG_OPEN " width=10/>",
     "an SVG document that is not well-formed XML: an attribute value without quotes `width` (line 1)",
     false},
    {__LINE__, SVG_OPEN " a=\"1\"b=\"2\"/>",
     "an SVG document that is not well-formed XML: attributes without white space between them (line 1)",
     false},
    {__LINE__, SVG_OPEN " a=\"<\"/>",
     "an SVG document that is not well-formed XML: a '<' in an attribute value `a` (line 1)", false},
    {__LINE__, SVG_OPEN "/>\n<svg/>",
     "an SVG document that is not well-formed XML: content after the root element (line 2)", false},
    {__LINE__, SVG_OPEN "><text>&nbsp;</text></svg>",
     "an SVG document that is not well-formed XML: an undefined entity `&nbsp;` (line 1)", false},
    {__LINE__, SVG_OPEN "><text>a & b</text></svg>",
     "an SVG document that is not well-formed XML: a broken reference (line 1)", false},
    {__LINE__, SVG_OPEN "><text>&#0;</text></svg>",
     "an SVG document that is not well-formed XML: a reference to a character XML forbids `&#0;` (line 1)",
     false},
    {__LINE__, SVG_OPEN "><text>]]></text></svg>",
     "an SVG document that is not well-formed XML: ']]>' in text (line 1)", false},
    {__LINE__, SVG_OPEN "><!-- a -- b --></svg>",
     "an SVG document that is not well-formed XML: '--' inside a comment (line 1)", false},
    {__LINE__, SVG_OPEN "><![CDATA[ open </svg>",
     "an SVG document that is not well-formed XML: an unclosed CDATA section (line 1)", false},
    {__LINE__, "\n<?xml version=\"1.0\"?>" SVG_OPEN "/>",
     "an SVG document that is not well-formed XML: an XML declaration that is not at the start (line 2)",
     false},
    {__LINE__, "<?xml version=\"2.0\"?>" SVG_OPEN "/>",
     "an SVG document that is not well-formed XML: a broken XML declaration (line 1)", false},
    {__LINE__, SVG_OPEN "><p:g/></svg>",
     "an SVG document that is not well-formed XML: an undeclared namespace prefix `p` (line 1)", false},
    {__LINE__, SVG_OPEN "><use xlink:href=\"#a\"/></svg>",
     "an SVG document that is not well-formed XML: an undeclared namespace prefix `xlink` (line 1)", false},
    {__LINE__, SVG_OPEN "><text>\x01</text></svg>",
     "an SVG document that is not well-formed XML: a character XML forbids (line 1)", false},
    {__LINE__, SVG_OPEN "><text>\xC3\x28</text></svg>",
     "an SVG document that is not well-formed XML: invalid UTF-8 (line 1)", false},
    {__LINE__, SVG_OPEN "><1/></svg>",
     "an SVG document that is not well-formed XML: a '<' that opens no tag (line 1)", false},

    // Well-formed, but not drawn safely inside a badge.
    {__LINE__, SVG_OPEN "><script>alert(1)</script></svg>",
     "an SVG document with a <script> element (line 1)", true},
    {__LINE__, SVG_OPEN " onload=\"alert(1)\"/>",
     "an SVG document with an event handler attribute `onload` (line 1)", true},
    {__LINE__, SVG_OPEN "><g\nOnClick=\"x()\"/></svg>",
     "an SVG document with an event handler attribute `OnClick` (line 2)", true},
    {__LINE__, SVG_OPEN "><foreignObject/></svg>", "an SVG document with a <foreignObject> element (line 1)",
     true},
    {__LINE__, SVG_OPEN "><h:p xmlns:h=\"http://www.w3.org/1999/xhtml\"/></svg>",
     "an SVG document with an HTML element `h:p` (line 1)", true},
    {__LINE__, SVG_OPEN "><image href=\"https://example.org/x.png\"/></svg>",
     "an SVG document with an outside reference `https://example.org/x.png` (line 1)", true},
    {__LINE__,
     SVG_OPEN " xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use xlink:href=\"other.svg#a\"/></svg>",
     "an SVG document with an outside reference `other.svg#a` (line 1)", true},
    {__LINE__, SVG_OPEN "><image href=\"&#104;ttp://x/\"/></svg>",
     "an SVG document with an outside reference `&#104;ttp://x/` (line 1)", true},
    {__LINE__, SVG_OPEN "><rect fill=\"url(http://x/#g)\"/></svg>",
     "an SVG document with an outside reference `http://x/#g` (line 1)", true},
    {__LINE__, SVG_OPEN "><style>rect { fill: URL( \"file:///etc/g\" ) }</style></svg>",
     "an SVG document with an outside reference `file:///etc/g\" ` (line 1)", true},
    {__LINE__, SVG_OPEN "><style>@import 'x.css';</style></svg>",
     "an SVG document with a CSS @import (line 1)", true},
    {__LINE__, SVG_OPEN "><g style=\"fill: u\\72l(x)\"/></svg>", "an SVG document with a CSS escape (line 1)",
     true},
    {__LINE__, SVG_OPEN "><a href=\"#x\"><set attributeName=\"href\" to=\"http://x/\"/></a></svg>",
     "an SVG document with an animated reference (line 1)", true},
    {__LINE__, "<?xml-stylesheet href=\"http://x/s.css\"?>" SVG_OPEN "/>",
     "an SVG document with a style sheet reference (line 1)", true},
    {__LINE__, "<!DOCTYPE svg [<!ENTITY a \"aaaa\">]>" SVG_OPEN "><text>&a;</text></svg>",
     "an SVG document with a DOCTYPE with declarations (line 1)", true},

    // Not SVG at all.
    {__LINE__, "<html><body>hi</body></html>", "HTML", true},
    {__LINE__, "<!DOCTYPE html><p>hi", "HTML", false},
    {__LINE__, "<note><to>x</to></note>", "an XML document whose root is <note>", true},
    {__LINE__, "<svg xmlns=\"urn:other\"/>", "an XML document whose root is <svg>", true},
};

#undef SVG_OPEN

}  // namespace imagetest
