/*
 * Composes the built-in XHTML templates in memory and picks the one to print for a data set and
 * kind. forPrint() calls one builder function, which drives a Writer: first the style classes,
 * then body(), then paragraphs and tables, and last end(), which returns the finished bytes. Names
 * between # signs are placeholders and must match the aliases in DataSets::columns() for that set.
 * Nothing here touches the disk; the file name is only returned beside the content. The overdue
 * loans bypass the Writer and take their template from ReminderLetters.
 */
#include "documents/DefaultTemplates.h"
#include "documents/ReminderLetters.h"

namespace DefaultTemplates {
namespace {

// Ends inside the open style element, so that the class rules of a template can be appended
// directly. The XML declaration has to stay at the very start: DocumentFiles::isXmlTemplate()
// looks for "?xml version=" in the first line. The string literals join without line breaks, which
// keeps the whole template on one line.
const char* const head =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<!DOCTYPE html"
    "  PUBLIC '-//W3C//DTD XHTML 1.1 plus MathML 2.0//EN' 'http://www.w3.org/Math/DTD/mathml2/xhtml-math11-f.dtd'>"
    "<html xmlns='http://www.w3.org/1999/xhtml'>"
    "<!--This file was converted to xhtml by an office suite's ODF to XHTML filter.-->"
    "<head profile='http://dublincore.org/documents/dcmi-terms/'>"
    "<meta http-equiv='Content-Type' content='application/xhtml+xml; charset=utf-8'/>"
    "<title xml:lang='en-US'>- no title specified</title>"
    "<meta name='DCTERMS.title' content='' xml:lang='en-US'/>"
    "<meta name='DCTERMS.language' content='en-US' scheme='DCTERMS.RFC4646'/>"
    "<meta name='DCTERMS.source' content='http://xml.openoffice.org/odf2xhtml'/>"
    "<meta name='DCTERMS.creator' content=''/>"
    "<meta name='DCTERMS.issued' content='2009-01-01T00:00:00' scheme='DCTERMS.W3CDTF'/>"
    "<meta name='DCTERMS.contributor' content=''/>"
    "<meta name='DCTERMS.modified' content='2009-01-01T00:00:00' scheme='DCTERMS.W3CDTF'/>"
    "<meta name='DCTERMS.provenance' content='' xml:lang='en-US'/>"
    "<meta name='DCTERMS.subject' content=',' xml:lang='en-US'/>"
    "<link rel='schema.DC' href='http://purl.org/dc/elements/1.1/' hreflang='en'/>"
    "<link rel='schema.DCTERMS' href='http://purl.org/dc/terms/' hreflang='en'/>"
    "<link rel='schema.DCTYPE' href='http://purl.org/dc/dcmitype/' hreflang='en'/>"
    "<link rel='schema.DCAM' href='http://purl.org/dc/dcam/' hreflang='en'/>"
    "<style type='text/css'>"
    "\t@page {  }"
    "\ttable { border-collapse:collapse; border-spacing:0; empty-cells:show }"
    "\ttd, th { vertical-align:top; font-size:12pt;}"
    "\th1, h2, h3, h4, h5, h6 { clear:both }"
    "\tol, ul { margin:0; padding:0;}"
    "\tli { List-style: none; margin:0; padding:0;}"
    "\t<!-- 'li span.odfLiEnd' - IE 7 issue-->"
    "\tli span. { clear: both; line-height:0; width:0; height:0; margin:0; padding:0; }"
    "\tspan.footnodeNumber { padding-right:1em; }"
    "\tspan.annotation_style_by_filter { font-size:95%; font-family:Arial; background-color:#fff000;  margin:0; "
    "border:0; padding:0;  }"
    "\t* { margin:0;}";

// Closes the style element left open by head and opens the body. A class rule added after this
// text would land in the page as plain text.
const char* const bodyStart =
    "\t<!-- ODF styles With no properties representable As CSS -->"
    "\t{ }"
    "\t</style></head><body dir='ltr' style='max-width:21.001cm;margin-top:2cm; margin-bottom:2cm; "
    "margin-left:2cm; margin-right:2cm; '>";

// Closes the two elements still open after the content: the body from bodyStart and the html
// element from head.
const char* const bodyEnd = "</body></html>";

// Style properties of the class tables.
const char* const left = "text-align:left ! important; ";
// Each of these fragments ends with a semicolon and a space, because paragraphClass() joins them
// with no separator of its own.
const char* const center = "text-align:center ! important; ";
const char* const right = "text-align:right ! important; ";
const char* const justify = "text-align:justify ! important; ";
const char* const bold = "font-weight:bold; ";
const char* const normalWeight = "font-weight:normal; ";
const char* const italic = "font-style:italic; ";
const char* const underline = "text-decoration:underline; ";
const char* const noDecoration = "text-decoration:none ! important; ";

// Builds one template from its pieces, in the order they are written.
class Writer
{
public:
    // Starting from head means a new Writer is already inside the style element, ready for the
    // class methods.
    Writer() : m_out(head) {}

    // Writes one CSS rule: the fixed font settings first, then the given properties in their
    // order. paragraphClass("P1", 12, {center, bold}) gives a rule .P1 with 12pt Times New Roman,
    // centred and bold. With no properties the rule holds the font settings alone.
    Writer& paragraphClass(const char* name, int points, std::initializer_list<const char*> properties = {})
    {
        m_out += "\t." + QByteArray(name) + " { font-size:" + QByteArray::number(points) +
                 "pt; font-family:Times New Roman; writing-mode:page; ";
        for (const char* property : properties)
            m_out += property;
        m_out += "}";
        return *this;
    }
    // margins is a ready-made CSS fragment that must end its own declarations with semicolons;
    // when left out, the rule sets the width only.
    Writer& widthClass(const char* name, const char* width, const char* margins = "")
    {
        m_out += "\t." + QByteArray(name) + " { width:" + width + "; " + margins + "}";
        return *this;
    }
    // A cell class with borders on the sides named among "ltrb" (left, top, right, bottom).
    Writer& cellClass(const char* name, const char* sides)
    {
        m_out += "\t." + QByteArray(name) + " { padding:0.097cm; ";
        // The first pair is spelled out so that the element type can be deduced for the other
        // three. The sides are written in this fixed order whatever the order in the argument:
        // "ltb" gives left solid, right none, top solid, bottom solid. A side that is not named
        // gets an explicit "none".
        for (const auto& [side, word] : {std::pair{'l', "left"}, {'r', "right"}, {'t', "top"}, {'b', "bottom"}}) {
            const QByteArray property = QByteArray("border-") + word;
            if (QByteArray(sides).contains(side))
                m_out += property + "-width:0.0133cm; " + property + "-style:solid; " + property + "-color:#000000; ";
            else
                m_out += property + "-style:none; ";
        }
        m_out += "}";
        return *this;
    }
    // Call this once, after the last class rule and before the first paragraph or table, since it
    // ends the style sheet.
    Writer& body()
    {
        m_out += bodyStart;
        return *this;
    }
    // A paragraph; "~" stands for a no-break space.
    Writer& p(const char* className, const char* text)
    {
        // The text goes in without escaping, so it must already be valid XHTML: a bare "&" or "<"
        // would break the document. Only the text has its "~" replaced, not the class name.
        m_out += "<p class='" + QByteArray(className) + "'>" + withNoBreakSpaces(text) + "</p>";
        return *this;
    }
    // Opens the table and writes one col element per given width, so the number of widths sets the
    // number of columns the rows have to fill. The table uses the class Tableau1, which the
    // builder must have defined with widthClass().
    Writer& table(std::initializer_list<int> columnPixels)
    {
        m_out += "<table border='0' cellspacing='0' cellpadding='0' class='Tableau1'><colgroup>";
        for (const int pixels : columnPixels)
            m_out += "<col width='" + QByteArray::number(pixels) + "'/>";
        m_out += "</colgroup>";
        return *this;
    }
    // Rows, cells and tables are plain opening tags; nothing tracks the nesting, so each one needs
    // its matching end call in the right order.
    Writer& row()
    {
        m_out += "<tr>";
        return *this;
    }
    // A cell holding paragraphs added by p(); close it with endCell().
    Writer& cell(const char* className, const char* width, bool spansTwo = false)
    {
        // With spansTwo the cell covers two columns and the row needs one cell fewer. The inline
        // left alignment applies to the cell; a paragraph inside can still be centred or set right
        // by its own class.
        m_out += QByteArray("<td ") + (spansTwo ? "colspan='2' " : "") + "style='text-align:left;width:" + width +
                 "; ' class='" + className + "'>";
        return *this;
    }
    Writer& endCell()
    {
        m_out += "</td>";
        return *this;
    }
    Writer& endRow()
    {
        m_out += "</tr>";
        return *this;
    }
    Writer& endTable()
    {
        m_out += "</table>";
        return *this;
    }
    // Returns a finished copy and leaves m_out without the closing tags.
    QByteArray end() { return m_out + bodyEnd; }

private:
    static QByteArray withNoBreakSpaces(const char* text)
    {
        QByteArray out(text);
        // The two bytes are the UTF-8 form of U+00A0, matching the encoding declared in head. A
        // paragraph of just "~" therefore keeps its line height and serves as a blank line, where
        // an ordinary space would collapse.
        out.replace('~', "\xc2\xa0");
        return out;
    }

    // The document so far, only ever appended to; it holds an unfinished page until end() adds the
    // closing tags.
    QByteArray m_out;
};

// One book as a table of three rows: reference and title, then date, author and ISBN, then
// rangement and category. The cell classes share out the borders, so that a line between two cells
// is not asked for twice: the lower rows leave out the top border, which the row above draws as
// its bottom.
QByteArray booksList()
{
    Writer w;
    w.paragraphClass("P1", 12, {center, bold})
        .paragraphClass("P2", 14, {left, bold})
        .paragraphClass("P3", 12, {left, italic})
        .paragraphClass("P4", 10, {left})
        .paragraphClass("P5", 10, {right})
        .paragraphClass("P6", 9, {right, italic})
        .paragraphClass("Standard", 12)
        .widthClass("Tableau1", "17cm")
        .widthClass("Tableau1_A", "4.251cm")
        .widthClass("Tableau1_B", "8.5cm")
        .cellClass("Tableau1_A1", "ltb")
        .cellClass("Tableau1_A2", "lb")
        .cellClass("Tableau1_B1", "ltrb")
        .cellClass("Tableau1_C2", "lrb");
    // Blank lines and a dashed rule come ahead of the table and separate one book from the one
    // before it.
    w.body().p("Standard", "~").p("Standard", "~").p("P1", "--------------------").p("P1", "~");
    // Three columns, 743 pixels together. The first and last rows fill them with one plain cell
    // and one spanning two.
    w.table({186, 371, 186});
    w.row().cell("Tableau1_A1", "4.251cm").p("P3", "#livres_reference#").endCell();
    // The class with all four borders closes the right edge of the row, which the "ltb" cell
    // before it leaves open.
    w.cell("Tableau1_B1", "8.5cm", true).p("P2", "#livres_titre#").endCell().endRow();
    w.row().cell("Tableau1_A2", "4.251cm").p("P4", "#livres_date_sortie#").endCell();
    // Reuses the class of the first column: left and bottom borders only, the right edge being the
    // left border of the ISBN cell.
    w.cell("Tableau1_A2", "8.5cm").p("P4", "#auteur_nom# #auteur_prenom#").endCell();
    // Being last in its row, this cell takes the class that also has a right border.
    w.cell("Tableau1_C2", "4.251cm").p("P5", "#livres_isbn#").endCell().endRow();
    w.row().cell("Tableau1_A2", "4.251cm").p("P4", "#livres_rangement#").endCell();
    w.cell("Tableau1_C2", "8.5cm", true).p("P6", "#livres_categorie_nom# / #livres_souscategorie#").endCell();
    w.endRow().endTable();
    w.p("P1", "~");
    return w.end();
}

// One book as a full page of centred and justified paragraphs without a table: the title and
// author, the technical details, the category, the summary and the notes. Dashed paragraphs divide
// the sections.
QByteArray booksCard()
{
    Writer w;
    w.paragraphClass("P1", 12, {left, underline, bold})
        .paragraphClass("P2", 12, {center, underline})
        .paragraphClass("P3", 12, {left, noDecoration})
        .paragraphClass("P4", 12, {center, italic, bold})
        .paragraphClass("P5", 12, {italic})
        .paragraphClass("P6", 15, {center, italic, bold})
        .paragraphClass("P7", 12, {justify, bold})
        .paragraphClass("P8", 12, {center})
        .paragraphClass("P9", 12, {justify})
        .paragraphClass("P10", 12, {justify, underline, bold})
        .paragraphClass("P11", 12, {justify, noDecoration})
        .paragraphClass("P12", 18, {center, italic, bold});
    // The "~" before a colon follows French spacing: the no-break space keeps the colon on the
    // line of its label.
    w.body()
        .p("P5", "OVIDAL~ TESK:FICHES")
        .p("P5", "~")
        .p("P5", "Référence~: #livres_reference#")
        .p("P5", "~")
        .p("P5", "~")
        .p("P12", "#livres_titre#")
        .p("P6", "~")
        .p("P8", "par #auteur_prenom# #auteur_nom#")
        .p("P2", "----------")
        .p("P1", "~")
        .p("P1", "Détails techniques~:")
        .p("P1", "~")
        .p("P3", "Editeur~: #editeur_nom_editeur#")
        .p("P3", "Isbn~: #livres_isbn#")
        .p("P3", "Type~: #livres_type#")
        .p("P3", "Sortie en~: #livres_date_sortie#")
        .p("P3", "Rangement:#livres_rangement#")
        .p("P3", "Langue:#livres_langue#")
        .p("P3", "~")
        .p("P2", "----------")
        .p("P2", "~")
        .p("P4", "#livres_categorie_nom#")
        .p("P4", "#livres_souscategorie#")
        .p("P4", "~")
        .p("P2", "----------")
        .p("P10", "~")
        .p("P10", "Résumé~:")
        .p("P7", "~")
        .p("P9", "#livres_resume#")
        .p("P9", "~")
        .p("P10", "Notes~:")
        .p("P11", "~")
        .p("P11", "#livres_notes#");
    return w.end();
}

// One author as a single-column table of three rows: name, birth and death, nationality.
QByteArray authorsList()
{
    Writer w;
    w.paragraphClass("P3", 12, {left})
        .paragraphClass("P4", 12, {italic})
        .paragraphClass("P5", 12, {center, italic})
        .paragraphClass("P6", 12, {left, italic})
        .paragraphClass("P9", 14, {bold})
        .paragraphClass("P10", 10)
        .paragraphClass("P11", 10, {italic})
        .widthClass("Tableau1", "17cm")
        .widthClass("Tableau1_A", "17cm")
        .cellClass("Tableau1_A1", "ltrb")
        .cellClass("Tableau1_A2", "lrb");
    // A single column of 743 pixels, as wide as the three columns of the books' list together.
    // Only the first row has a top border; the rows under it rely on the bottom border of the one
    // above.
    w.body().table({743});
    w.row().cell("Tableau1_A1", "17cm").p("P9", "#auteur_nom# #auteur_prenom#").endCell().endRow();
    w.row()
        .cell("Tableau1_A2", "17cm")
        .p("P11", "né(e) le #auteur_naissance# a #auteur_lieunaissance# - mort~: #auteur_mort#")
        .endCell()
        .endRow();
    w.row().cell("Tableau1_A2", "17cm").p("P10", "Nationalité~: #auteur_nationalite#").endCell().endRow();
    w.endTable();
    // The separator comes after the table here, while the books' list puts it before.
    w.p("P4", "~").p("P5", "----------").p("P6", "~").p("P3", "~");
    return w.end();
}

QByteArray publishersList()
{
    Writer w;
    w.paragraphClass("P1", 12)
        .paragraphClass("P2", 12, {left})
        .paragraphClass("P3", 15, {bold})
        .paragraphClass("P7", 12, {center})
        .widthClass("Tableau1", "17.011cm", "margin-left:0cm; margin-right:-0.011cm; ")
        .widthClass("Tableau1_A", "10.299cm")
        .widthClass("Tableau1_B", "6.712cm")
        .cellClass("Tableau1_A1", "ltb")
        .cellClass("Tableau1_A2", "lrb")
        .cellClass("Tableau1_B1", "ltrb");
    w.body().table({450, 293});
    w.row().cell("Tableau1_A1", "10.299cm").p("P3", "#editeur_nom#").endCell();
    // A cell may hold several paragraphs: each p() before endCell() becomes a line of its own.
    w.cell("Tableau1_B1", "6.712cm")
        .p("P2", "Fondé en ~#editeur_annee_fondation#")
        .p("P2", "Pays~d'origine:#editeur_pays#")
        .endCell()
        .endRow();
    // This cell spans both columns, so the row is complete with it alone. Its class has no top
    // border, since both cells above draw their bottom one. The ordinary space followed by "~" in
    // the last line shows as two spaces between postal code and town.
    w.row()
        .cell("Tableau1_A2", "10.299cm", true)
        .p("P1", "#editeur_adresse1#")
        .p("P1", "#editeur_adresse2#")
        .p("P1", "#editeur_codepostal# ~#editeur_ville#")
        .endCell()
        .endRow();
    w.endTable();
    w.p("P7", "----------");
    return w.end();
}

// One subcategory with its category, as a table of a single row. As the rows of the data set are
// subcategories, the category number and name come again for each of its subcategories.
QByteArray categoriesList()
{
    Writer w;
    w.paragraphClass("Standard", 12)
        .paragraphClass("Table_20_Contents", 12)
        .widthClass("Tableau1", "17.011cm", "margin-left:0cm; margin-right:-0.011cm; ")
        .widthClass("Tableau1_A", "2.378cm")
        .widthClass("Tableau1_B", "6.122cm")
        .widthClass("Tableau1_C", "1.614cm")
        .widthClass("Tableau1_D", "6.897cm")
        .cellClass("Tableau1_A1", "ltb")
        .cellClass("Tableau1_D1", "ltrb");
    // Four columns. The first three cells leave their right border to the next cell, and the last
    // one has all four.
    w.body().table({104, 268, 71, 301}).row();
    w.cell("Tableau1_A1", "2.378cm").p("Table_20_Contents", "#categorie_numero_categorie#").endCell();
    w.cell("Tableau1_A1", "6.122cm").p("Table_20_Contents", "#categorie_nom_categorie#").endCell();
    w.cell("Tableau1_A1", "1.614cm").p("Table_20_Contents", "#categorie_reference#").endCell();
    w.cell("Tableau1_D1", "6.897cm").p("Table_20_Contents", "#categorie_nom_sous_categorie#").endCell();
    w.endRow().endTable();
    // A blank line keeps the table apart from whatever follows it.
    w.p("Standard", "~");
    return w.end();
}

// One author as a page: a two-line heading, the name, birth and nationality centred, then the
// biography.
QByteArray authorsCard()
{
    Writer w;
    w.paragraphClass("P1", 12, {normalWeight})
        .paragraphClass("P2", 15, {center, bold})
        .paragraphClass("P3", 12, {left})
        .paragraphClass("P4", 12, {left, italic})
        .paragraphClass("P5", 12, {left})
        .paragraphClass("P6", 10, {center, italic});
    w.body().p("P1", "Ovidal TESK").p("P1", "Fiche Auteur");
    // Four blank lines push the name down from the heading.
    for (int i = 0; i < 4; ++i)
        w.p("P1", "~");
    w.p("P2", "#auteur_prenom# #auteur_nom#")
        .p("P6", "Né(e) le~: #auteur_naissance# à #auteur_lieunaissance#")
        .p("P6", "(nationalité:#auteur_nationalite#)")
        .p("P6", "~")
        .p("P5", "Biographie~:")
        .p("P5", "~")
        .p("P5", "#auteur_biographie#");
    for (int i = 0; i < 3; ++i)
        w.p("P4", "~");
    w.p("P3", "~");
    return w.end();
}

// One publisher as a page: heading, name, address, founding and notes, in paragraphs only.
QByteArray publishersCard()
{
    Writer w;
    w.paragraphClass("P1", 16, {center, bold})
        .paragraphClass("P2", 12, {left})
        .paragraphClass("P3", 12, {left, italic})
        .paragraphClass("P4", 12, {left})
        .paragraphClass("Standard", 12);
    // In the postal code line the "~" stands between two ordinary spaces, which shows as three
    // spaces.
    w.body()
        .p("Standard", "Ovidal Tesk")
        .p("Standard", "Fiches éditeurs")
        .p("Standard", "~")
        .p("Standard", "~")
        .p("P1", "#editeur_nom#")
        .p("P1", "~")
        .p("P3", "#editeur_adresse1#")
        .p("P3", "#editeur_adresse2#")
        .p("P3", "#editeur_codepostal# ~ #editeur_ville#")
        .p("P2", "~")
        .p("P2", "Maison fondée en #editeur_annee_fondation# par #editeur_fondateur#")
        .p("P2", "~")
        .p("P2", "Notes~:")
        .p("P2", "~")
        .p("P4", "#editeur_notes#");
    return w.end();
}

} // namespace

// Builds only the template asked for, anew on each call. An empty result means that there is
// nothing to print for this pair, so the caller must test it before use.
std::optional<Template> forPrint(DataSet set, DocumentKind kind)
{
    // A kind other than List counts as a card.
    const bool list = kind == DocumentKind::List;
    switch (set) {
    case DataSet::Books:
        return list ? Template{QStringLiteral("defautliste.html"), booksList()}
                    : Template{QStringLiteral("defautfiche.html"), booksCard()};
    case DataSet::Authors:
        return list ? Template{QStringLiteral("defautlisteauteur.html"), authorsList()}
                    : Template{QStringLiteral("defautficheauteur.html"), authorsCard()};
    case DataSet::Publishers:
        // The publishers' list is written under the authors' list file name.
        return list ? Template{QStringLiteral("defautlisteauteur.html"), publishersList()}
                    : Template{QStringLiteral("defautficheediteur.html"), publishersCard()};
    // The one set with a list but no card: the card leaves the switch and ends in the empty result
    // below.
    case DataSet::Categories:
        if (list)
            return Template{QStringLiteral("defautlistecategorie.html"), categoriesList()};
        break;
    case DataSet::Overdue:
        // Letters, one a page, for either kind.
        return Template{ReminderLetters::defaultFileName(), ReminderLetters::defaultTemplate()};
    }
    return std::nullopt;
}

} // namespace DefaultTemplates
