/*
 * Builds a WordprocessingML main document part from a plain-text layout file. readLayout flattens
 * the layout into Line records: it drops blank and '#' lines, expands ${name} variables, applies
 * "set" and follows "include". Generator::run then treats each line as a command and appends
 * paragraphs, bookmarks, text form fields and buffered tables to one body string. It wraps that
 * body in a document with a single A4 section and re-parses the result with pugixml. Any layout
 * error throws a Failure tagged "file:line:", which buildDocument turns into error text and an
 * empty optional.
 */
#include "TemplateLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <pugixml.hpp>

#include <stdexcept>
#include <vector>

namespace report::templet {
namespace {

// Placeholder result of every form field: five U+2002 characters, written in a noProof run so
// proofing skips them.
const QString kEmptyResult = QString(5, QChar(0x2002));

// One command line, with its file and its 1-based physical line number so errors can point back at
// it; blank and comment lines still advance the count.
struct Line {
    QString file;
    int number = 0;
    QString text;
};

struct Failure : std::runtime_error {
    Failure(const Line& line, const QString& why)
        : std::runtime_error(
              QStringLiteral("%1:%2: %3").arg(line.file).arg(line.number).arg(why).toStdString()) {}
};

// Escapes &, <, > and ", which is enough for text placed inside w:t elements.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// vars is shared by reference across includes, so a "set" inside an included file stays visible to
// the lines after the include. Included lines are spliced in at the include's position.
void readLayout(const QString& path, QMap<QString, QString>& vars, std::vector<Line>& out,
                int depth = 0) {
    QFile file(path);
    // The depth limit stops include cycles: the top file is depth 0, so at most eight nested
    // includes succeed, and the ninth throws.
    if (depth > 8 || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Failure({path, 0, {}}, QStringLiteral("cannot read layout"));
    // Variable names are limited to ASCII letters, digits and underscore; any other ${...} is left
    // as literal text.
    static const QRegularExpression var(QStringLiteral(R"(\$\{([A-Za-z0-9_]+)\})"));
    int number = 0;
    // The Text flag turns CRLF into LF, and trimmed() removes indentation and any stray carriage
    // return.
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        ++number;
        QString text = raw.trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        const Line line{path, number, text};
        // The loop re-matches from the start after each replacement, so a substituted value is
        // scanned again and may itself contain references.
        for (auto m = var.match(text); m.hasMatch(); m = var.match(text)) {
            if (!vars.contains(m.captured(1)))
                throw Failure(line, QStringLiteral("unknown variable ") + m.captured(1));
            // Expansion runs before the command word is looked at, so a variable can supply a
            // command, a width or an include path.
            text.replace(m.capturedStart(), m.capturedLength(), vars.value(m.captured(1)));
        }
        // "set NAME VALUE" stores everything after the first space, trimmed; "set NAME" alone
        // stores "", because left(-1) returns the whole rest. Example: "set w 1200" makes ${w}
        // read 1200.
        if (text.startsWith(u"set ")) {
            const QString rest = text.mid(4).trimmed();
            const qsizetype space = rest.indexOf(u' ');
            vars[rest.left(space)] = space < 0 ? QString() : rest.mid(space + 1).trimmed();
        } else if (text.startsWith(u"include ")) {
            // The include path is resolved against the directory of the including file, not the
            // process's working directory.
            readLayout(QFileInfo(path).dir().filePath(text.mid(8).trimmed()), vars, out, depth + 1);
        } else {
            out.push_back({path, number, text});
        }
    }
}

// halfPoints is in Word half-points, so size=21 means 10.5 pt.
struct RunStyle {
    bool bold = false;
    bool hei = false;
    bool underline = false;
    int halfPoints = 0; // 0: the paragraph style's size
};

// Child elements are appended in the order the rPr schema sequence requires: rFonts, b, noProof,
// sz, u.
QString runProperties(const RunStyle& s, bool noProof = false) {
    QString p;
    if (s.hei)
        p += QStringLiteral("<w:rFonts w:ascii=\"黑体\" w:hAnsi=\"黑体\" w:eastAsia=\"黑体\"/>");
    if (s.bold)
        p += QStringLiteral("<w:b/><w:bCs/>");
    if (noProof)
        p += QStringLiteral("<w:noProof/>");
    if (s.halfPoints)
        p += QStringLiteral("<w:sz w:val=\"%1\"/><w:szCs w:val=\"%1\"/>").arg(s.halfPoints);
    if (s.underline)
        p += QStringLiteral("<w:u w:val=\"single\"/>");
    // An all-default style yields no rPr at all rather than an empty one.
    return p.isEmpty() ? QString() : QStringLiteral("<w:rPr>") + p + QStringLiteral("</w:rPr>");
}

// span counts grid columns, and widths are summed in cell(). The run style is seeded from the
// table's size and the row's head flag before the cell's own options are applied.
struct CellOptions {
    int span = 1;
    QString align; // "", "left", "right"
    bool top = false;
    bool under = false;
    bool shade = false;
    QString vMerge; // "restart" opens a cell merged downwards, "continue" extends it
    RunStyle run;
};

// Rows are buffered as XML so the whole table, with its grid and borders, is written in one piece
// at "end". widths are in twentieths of a point (dxa).
struct Table {
    Line start;
    std::vector<int> widths;
    bool noBorder = false;
    bool center = false;
    int halfPoints = 0;
    QString rows;
};

// State shared across commands: an open table_ captures every line until "end"; names_ keeps
// bookmark names unique; nextId_ numbers bookmarks from 0; pageBreak_ waits for the next paragraph
// or table.
class Generator {
public:
    BuiltDocument run(const std::vector<Line>& lines) {
        for (const Line& line : lines)
            command(line);
        // An unclosed table is reported against the line that opened it.
        if (table_)
            throw Failure(table_->start, QStringLiteral("table without end"));
        // A trailing paragraph keeps a table from being the last block before sectPr.
        if (lastWasTable_)
            body_ += QStringLiteral("<w:p/>");
        QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<w:body>");
        // Margins of 1440 twips are 1 inch top and bottom; 1418 twips is about 2.5 cm left and
        // right.
        xml += body_;
        // A4 portrait; the cover (first page) carries no page number.
        xml += QStringLiteral(
            "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>"
            "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
            "<w:pgMar w:top=\"1440\" w:right=\"1418\" w:bottom=\"1440\" w:left=\"1418\" "
            "w:header=\"851\" w:footer=\"992\" w:gutter=\"0\"/>"
            "<w:cols w:space=\"425\"/><w:titlePg/>"
            "<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/></w:sectPr></w:body></w:document>");
        out_.documentXml = xml.toUtf8();
        // The re-parse is only a check: malformed markup becomes an error here instead of a
        // package Word cannot open.
        pugi::xml_document check;
        const auto parsed = check.load_buffer(out_.documentXml.constData(),
                                              static_cast<size_t>(out_.documentXml.size()));
        if (!parsed)
            throw std::runtime_error(std::string("generated XML is malformed: ") +
                                     parsed.description());
        return out_;
    }

private:
    // The first word up to the first space is the command, and the trimmed remainder is its
    // argument.
    void command(const Line& line) {
        const QString& t = line.text;
        const qsizetype space = t.indexOf(u' ');
        const QString word = space < 0 ? t : t.left(space);
        const QString rest = space < 0 ? QString() : t.mid(space + 1).trimmed();
        // Inside a table, only "end" or a line containing '|' is accepted.
        if (table_) {
            if (word == u"end") {
                endTable();
            } else if (t.contains(u'|')) {
                row(line);
            } else {
                throw Failure(line, QStringLiteral("expected a row or end"));
            }
            return;
        }
        // The heading commands map to paragraph style ids, "line" has no style, and
        // "center"/"right" pass the word itself as the w:jc value. "blank 3" writes three empty
        // paragraphs; a non-numeric count gives 0 and writes none.
        if (word == u"cover-title")
            paragraph(line, QStringLiteral("CoverTitle"), {}, rest);
        else if (word == u"heading")
            paragraph(line, QStringLiteral("Heading1"), {}, rest);
        else if (word == u"subheading")
            paragraph(line, QStringLiteral("Heading2"), {}, rest);
        else if (word == u"para")
            paragraph(line, QStringLiteral("BodyText"), {}, rest);
        else if (word == u"line")
            paragraph(line, {}, {}, rest);
        else if (word == u"center" || word == u"right")
            paragraph(line, {}, word, rest);
        else if (word == u"blank")
            for (int i = 0, n = rest.isEmpty() ? 1 : rest.toInt(); i < n; ++i)
                paragraph(line, {}, {}, {});
        else if (word == u"page-break")
            pageBreak_ = true;
        else if (word == u"table")
            startTable(line, rest);
        else
            throw Failure(line, QStringLiteral("unknown command ") + word);
    }

    // An optional leading [options] group applies to every run of the paragraph. Example: "para
    // [bold size=28] Title" gives a BodyText paragraph with a bold 14 pt run.
    void paragraph(const Line& line, const QString& style, const QString& align, QString text) {
        RunStyle run;
        if (text.startsWith(u'[')) {
            const qsizetype close = text.indexOf(u']');
            if (close < 0)
                throw Failure(line, QStringLiteral("unclosed ["));
            for (const QString& word : text.mid(1, close - 1).split(u' ', Qt::SkipEmptyParts)) {
                if (word == u"hei")
                    run.hei = true;
                else if (word == u"bold")
                    run.bold = true;
                else if (word.startsWith(u"size="))
                    run.halfPoints = word.mid(5).toInt();
                else
                    throw Failure(line, QStringLiteral("unknown paragraph option ") + word);
            }
            text = text.mid(close + 1).trimmed();
        }
        QString pPr;
        if (!style.isEmpty())
            pPr += QStringLiteral("<w:pStyle w:val=\"%1\"/>").arg(style);
        // A pending page break is consumed by the first paragraph after it, becoming
        // pageBreakBefore.
        if (pageBreak_)
            pPr += QStringLiteral("<w:pageBreakBefore/>");
        pageBreak_ = false;
        if (!align.isEmpty())
            pPr += QStringLiteral("<w:jc w:val=\"%1\"/>").arg(align);
        body_ += QStringLiteral("<w:p>");
        if (!pPr.isEmpty())
            body_ += QStringLiteral("<w:pPr>") + pPr + QStringLiteral("</w:pPr>");
        body_ += inlineContent(line, text, run);
        body_ += QStringLiteral("</w:p>");
        lastWasTable_ = false;
    }

    // xml:space="preserve" keeps leading and trailing spaces that XML would otherwise drop.
    QString textRun(const QString& text, const RunStyle& style) {
        return QStringLiteral("<w:r>") + runProperties(style) +
               QStringLiteral("<w:t xml:space=\"preserve\">") + escaped(text) +
               QStringLiteral("</w:t></w:r>");
    }

    // Form fields and {@...} bookmarks share one namespace, so any repeated name fails. Start and
    // end tags share the same numeric id.
    QString bookmark(const Line& line, const QString& name, const QString& inner) {
        if (names_.contains(name))
            throw Failure(line, QStringLiteral("duplicate name ") + name);
        names_.insert(name);
        const int id = nextId_++;
        return QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/>").arg(id).arg(name) +
               inner + QStringLiteral("<w:bookmarkEnd w:id=\"%1\"/>").arg(id);
    }

    // Word's own form of a text form field: wrapped in a bookmark of its name.
    QString formField(const Line& line, const QString& name, RunStyle style) {
        // The name is a letter followed by up to 19 letters, digits or underscores, so it has 20
        // characters at most.
        static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,19}$"));
        if (!valid.match(name).hasMatch())
            throw Failure(line, QStringLiteral("bad form field name ") + name);
        out_.formFields.append(name);
        const QString rPr = runProperties(style);
        // The field is five runs — begin with ffData, FORMTEXT instruction, separate, result, end
        // — all carrying the same rPr so the shown result takes the run style.
        const QString field =
            QStringLiteral("<w:r>") + rPr +
            QStringLiteral("<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"%1\"/>"
                           "<w:enabled/><w:calcOnExit w:val=\"0\"/><w:textInput/></w:ffData>"
                           "</w:fldChar></w:r>")
                .arg(name) +
            QStringLiteral("<w:r>") + rPr +
            QStringLiteral("<w:instrText xml:space=\"preserve\"> FORMTEXT </w:instrText></w:r>") +
            QStringLiteral("<w:r>") + rPr +
            QStringLiteral("<w:fldChar w:fldCharType=\"separate\"/></w:r>") +
            QStringLiteral("<w:r>") + runProperties(style, true) +
            QStringLiteral("<w:t xml:space=\"preserve\">") + kEmptyResult +
            QStringLiteral("</w:t></w:r><w:r>") + rPr +
            QStringLiteral("<w:fldChar w:fldCharType=\"end\"/></w:r>");
        return bookmark(line, name, field);
    }

    // Plain text becomes runs. "{@name}" inserts an empty bookmark, "{name}" a form field, and
    // "{name:u}" an underlined one. Example: "甲方：{JF:u}" becomes a text run followed by field JF.
    // Braces cannot be escaped, so a lone '}' is an error.
    QString inlineContent(const Line& line, const QString& text, const RunStyle& style) {
        QString out;
        QString pending;
        const auto flush = [&] {
            if (!pending.isEmpty())
                out += textRun(pending, style);
            pending.clear();
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) != u'{') {
                if (text.at(i) == u'}')
                    throw Failure(line, QStringLiteral("stray }"));
                pending += text.at(i);
                continue;
            }
            const qsizetype close = text.indexOf(u'}', i);
            if (close < 0)
                throw Failure(line, QStringLiteral("unclosed {"));
            // Text collected so far is written out before each token, so runs keep their order.
            flush();
            const QString token = text.mid(i + 1, close - i - 1);
            if (token.startsWith(u'@')) {
                // Bookmark names are listed separately from form field names in the result.
                out_.bookmarks.append(token.mid(1));
                out += bookmark(line, token.mid(1), {});
            } else {
                RunStyle fieldStyle = style;
                const qsizetype colon = token.indexOf(u':');
                if (colon >= 0 && token.mid(colon + 1) == u"u")
                    fieldStyle.underline = true;
                else if (colon >= 0)
                    throw Failure(line, QStringLiteral("unknown field option ") + token);
                out += formField(line, colon < 0 ? token : token.left(colon), fieldStyle);
            }
            // Jumping to close lets the loop's ++i continue just after the '}'.
            i = close;
        }
        flush();
        return out;
    }

    // Numeric words are column widths and the rest are options, in any order. Example: "table 2000
    // 6000 size=21 center" declares two columns totalling 8000 dxa.
    void startTable(const Line& line, const QString& config) {
        Table t;
        t.start = line;
        for (const QString& word : config.split(u' ', Qt::SkipEmptyParts)) {
            bool number = false;
            const int width = word.toInt(&number);
            if (number)
                t.widths.push_back(width);
            else if (word == u"noborder")
                t.noBorder = true;
            else if (word == u"center")
                t.center = true;
            else if (word.startsWith(u"size="))
                t.halfPoints = word.mid(5).toInt();
            else
                throw Failure(line, QStringLiteral("unknown table option ") + word);
        }
        if (t.widths.empty())
            throw Failure(line, QStringLiteral("table without columns"));
        // From here on, lines go to row() until "end".
        table_ = t;
    }

    // "repeat 3" yields rows 1..3 and "repeat 2..4" rows 2, 3, 4. "each a,b" yields (1,a) and
    // (2,b), with empty items skipped and numbering kept consecutive. repeat wins when both
    // appear. The matched clause is removed from options so only head and h= remain.
    static std::vector<std::pair<QString, QString>> expansions(const Line& line, QString& options) {
        // (number, item) for each row the line stands for.
        std::vector<std::pair<QString, QString>> out;
        static const QRegularExpression repeat(QStringLiteral(R"(\brepeat\s+(\d+)(?:\.\.(\d+))?)"));
        static const QRegularExpression each(QStringLiteral(R"(\beach\s+(\S+))"));
        if (const auto m = repeat.match(options); m.hasMatch()) {
            const int from = m.captured(2).isEmpty() ? 1 : m.captured(1).toInt();
            const int to = m.captured(2).isEmpty() ? m.captured(1).toInt() : m.captured(2).toInt();
            // A range such as "repeat 0" or "repeat 5..3" yields no rows and is refused.
            if (to < from)
                throw Failure(line, QStringLiteral("empty repeat"));
            for (int i = from; i <= to; ++i)
                out.emplace_back(QString::number(i), QString());
            options.remove(m.capturedStart(), m.capturedLength());
        } else if (const auto e = each.match(options); e.hasMatch()) {
            int i = 0;
            for (const QString& item : e.captured(1).split(u',', Qt::SkipEmptyParts))
                out.emplace_back(QString::number(++i), item);
            options.remove(e.capturedStart(), e.capturedLength());
        } else {
            // Without repeat or each, there is one row whose empty number turns off substitution.
            out.emplace_back(QString(), QString());
        }
        return out;
    }

    // Text before the first '|' holds row options; the cells follow, separated by '|'. Example:
    // "head h=400 | 序号 | 名称 |" is a two-cell header row.
    void row(const Line& line) {
        const qsizetype bar = line.text.indexOf(u'|');
        QString options = line.text.left(bar);
        const auto rows = expansions(line, options);
        bool head = false;
        int height = 0;
        for (const QString& word : options.split(u' ', Qt::SkipEmptyParts)) {
            if (word == u"head")
                head = true;
            else if (word.startsWith(u"h="))
                height = word.mid(2).toInt();
            else
                throw Failure(line, QStringLiteral("unknown row option ") + word);
        }
        QStringList cells = line.text.mid(bar + 1).split(u'|');
        // Only one trailing empty cell is dropped, so a closing '|' is optional.
        if (!cells.isEmpty() && cells.last().trimmed().isEmpty())
            cells.removeLast();
        for (const auto& [number, item] : rows) {
            QString cellsXml;
            size_t column = 0;
            for (QString text : cells) {
                text = text.trimmed();
                // In expanded rows, '#' becomes the row number and an '@' not preceded by '{'
                // becomes the item. That keeps bookmark tokens intact and lets "{F#}" under
                // "repeat 3" give fields F1, F2, F3 with unique names.
                if (!number.isEmpty()) {
                    text.replace(u'#', number);
                    text.replace(QRegularExpression(QStringLiteral("(?<!\\{)@")), item);
                }
                cellsXml += cell(line, text, head, column);
            }
            // column is advanced inside cell() by each span, so the spans must add up to exactly
            // the table's column count.
            if (column != table_->widths.size())
                throw Failure(line, QStringLiteral("row spans %1 columns, table has %2")
                                        .arg(column)
                                        .arg(table_->widths.size()));
            QString trPr;
            // Long texts may run over a page; short rows stay whole.
            if (height < 2000)
                trPr += QStringLiteral("<w:cantSplit/>");
            if (height)
                trPr +=
                    QStringLiteral("<w:trHeight w:val=\"%1\" w:hRule=\"atLeast\"/>").arg(height);
            // tblHeader makes Word repeat the row at the top of each page the table runs onto.
            if (head)
                trPr += QStringLiteral("<w:tblHeader/>");
            table_->rows += QStringLiteral("<w:tr><w:trPr>") + trPr + QStringLiteral("</w:trPr>") +
                            cellsXml + QStringLiteral("</w:tr>");
        }
    }

    // Header cells start bold and shaded. [span=N left right top bold hei under shade vmerge
    // merged] adjusts a cell.
    QString cell(const Line& line, QString text, bool head, size_t& column) {
        CellOptions o;
        o.run.halfPoints = table_->halfPoints;
        o.run.bold = head;
        o.shade = head;
        if (text.startsWith(u'[')) {
            const qsizetype close = text.indexOf(u']');
            if (close < 0)
                throw Failure(line, QStringLiteral("unclosed ["));
            for (const QString& word : text.mid(1, close - 1).split(u' ', Qt::SkipEmptyParts)) {
                if (word.startsWith(u"span="))
                    o.span = word.mid(5).toInt();
                else if (word == u"left" || word == u"right")
                    o.align = word;
                else if (word == u"top")
                    o.top = true;
                else if (word == u"bold")
                    o.run.bold = true;
                else if (word == u"hei")
                    o.run.hei = true;
                else if (word == u"under")
                    o.under = true;
                else if (word == u"shade")
                    o.shade = true;
                else if (word == u"vmerge")
                    o.vMerge = QStringLiteral("restart");
                else if (word == u"merged")
                    o.vMerge = QStringLiteral("continue");
                else
                    throw Failure(line, QStringLiteral("unknown cell option ") + word);
            }
            text = text.mid(close + 1).trimmed();
        }
        // A span below 1, or one running past the remaining columns, is refused before any width
        // is read.
        if (o.span < 1 || column + static_cast<size_t>(o.span) > table_->widths.size())
            throw Failure(line, QStringLiteral("cell beyond the table"));
        // The cell width is the sum of the columns it covers: span=2 over widths 2000 and 3000
        // gives 5000 dxa, and column moves on by 2.
        int width = 0;
        for (int i = 0; i < o.span; ++i)
            width += table_->widths[column++];

        QString tcPr = QStringLiteral("<w:tcW w:w=\"%1\" w:type=\"dxa\"/>").arg(width);
        if (o.span > 1)
            tcPr += QStringLiteral("<w:gridSpan w:val=\"%1\"/>").arg(o.span);
        // vMerge with no value continues the merge opened by a "restart" cell above it.
        if (o.vMerge == u"restart")
            tcPr += QStringLiteral("<w:vMerge w:val=\"restart\"/>");
        else if (o.vMerge == u"continue")
            tcPr += QStringLiteral("<w:vMerge/>");
        if (o.under)
            tcPr += QStringLiteral("<w:tcBorders><w:bottom w:val=\"single\" w:sz=\"6\" "
                                   "w:space=\"0\" w:color=\"000000\"/></w:tcBorders>");
        if (o.shade)
            tcPr += QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"E7E6E6\"/>");
        tcPr += o.top ? QStringLiteral("<w:vAlign w:val=\"top\"/>")
                      : QStringLiteral("<w:vAlign w:val=\"center\"/>");

        QString paragraphs;
        // A literal pair of backslashes in the layout splits the cell into separate paragraphs. A
        // part starting with ">>" is right-aligned on its own.
        for (QString part : text.split(QStringLiteral("\\\\"))) {
            part = part.trimmed();
            QString align = o.align;
            if (part.startsWith(u">>")) {
                align = QStringLiteral("right");
                part = part.mid(2).trimmed();
            }
            QString pPr = QStringLiteral("<w:pStyle w:val=\"TableText\"/>");
            // The "left" option maps to justified text (jc both), not plain left alignment.
            if (!align.isEmpty())
                pPr += align == u"left" ? QStringLiteral("<w:jc w:val=\"both\"/>")
                                        : QStringLiteral("<w:jc w:val=\"right\"/>");
            paragraphs += QStringLiteral("<w:p><w:pPr>") + pPr + QStringLiteral("</w:pPr>") +
                          inlineContent(line, part, o.run) + QStringLiteral("</w:p>");
        }
        return QStringLiteral("<w:tc><w:tcPr>") + tcPr + QStringLiteral("</w:tcPr>") + paragraphs +
               QStringLiteral("</w:tc>");
    }

    // The table width is the sum of the column widths, and the fixed layout keeps Word from
    // resizing them.
    void endTable() {
        const Table& t = *table_;
        int total = 0;
        QString grid;
        for (int w : t.widths) {
            total += w;
            grid += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(w);
        }
        QString borders;
        for (const char16_t* name :
             {u"top", u"left", u"bottom", u"right", u"insideH", u"insideV"}) {
            const QString side = QString::fromUtf16(name);
            // Border sz is in eighths of a point, so 4 draws a 0.5 pt line; noborder sets all six
            // edges to nil.
            borders += t.noBorder ? QStringLiteral("<w:%1 w:val=\"nil\"/>").arg(side)
                                  : QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"4\" "
                                                   "w:space=\"0\" w:color=\"000000\"/>")
                                        .arg(side);
        }
        // A table cannot carry pageBreakBefore, so a pending break becomes an empty paragraph in
        // front of it.
        if (pageBreak_) {
            body_ += QStringLiteral("<w:p><w:pPr><w:pageBreakBefore/></w:pPr></w:p>");
            pageBreak_ = false;
        }
        // Cell margins of 85 dxa are about 0.15 cm on each side.
        body_ += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"%1\" w:type=\"dxa\"/>").arg(total);
        if (t.center)
            body_ += QStringLiteral("<w:jc w:val=\"center\"/>");
        body_ += QStringLiteral("<w:tblBorders>") + borders +
                 QStringLiteral("</w:tblBorders><w:tblLayout w:type=\"fixed\"/>"
                                "<w:tblCellMar><w:left w:w=\"85\" w:type=\"dxa\"/>"
                                "<w:right w:w=\"85\" w:type=\"dxa\"/></w:tblCellMar>"
                                "</w:tblPr><w:tblGrid>") +
                 grid + QStringLiteral("</w:tblGrid>") + t.rows + QStringLiteral("</w:tbl>");
        // Clearing table_ makes the following lines commands again, and lastWasTable_ lets run()
        // add the closing paragraph if nothing follows.
        table_.reset();
        lastWasTable_ = true;
    }

    BuiltDocument out_;
    QString body_;
    std::optional<Table> table_;
    QSet<QString> names_;
    int nextId_ = 0;
    bool pageBreak_ = false;
    bool lastWasTable_ = false;
};

} // namespace

// Each call starts a fresh Generator and variable map. Every std::exception, whether a layout
// Failure or the malformed-XML check, is written to *error, so error must not be null.
std::optional<BuiltDocument> buildDocument(const QString& layoutPath, QString* error) {
    try {
        QMap<QString, QString> vars;
        std::vector<Line> lines;
        readLayout(layoutPath, vars, lines);
        return Generator().run(lines);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

} // namespace report::templet
