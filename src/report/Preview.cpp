/*
 * Lays out a WordprocessingML package as a paged QTextDocument, then paints its pages as images or
 * as a PDF. load reads the main document part, the styles part and the body's section properties.
 * Builder then walks paragraphs, runs, fields and tables into the Qt document through a cursor,
 * and resolves formatting from document defaults, style chains and direct properties in that
 * order. Qt has no least row height and centres the cells of rows split across pages, so a first
 * throwaway layout measures both. Up to three further builds apply the results as cell padding and
 * top alignment. paintPage draws one page's slice of the body, and builds that page's header and
 * footer each time so a PAGE field shows its number.
 */
#include "Preview.h"

#include "Package.h"
#include "store/SafeFile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace report {
namespace {

// The layout works in pixels at 96 dpi, Qt's unit for lengths in a text document.
constexpr qreal kLayoutDpi = 96;
// 72 points per inch over 96 pixels per inch gives 0.75: a 96-pixel inch is 72 points.
constexpr qreal kPointsPerPixel = 72 / kLayoutDpi;

// A twip is 1/1440 inch, so px(1440) is 96 pixels and px(240) is 16.
qreal px(qreal twips) {
    return twips * kLayoutDpi / 1440;
}

QString attr(const pugi::xml_node& n, const char* name) {
    return QString::fromUtf8(n.attribute(name).value());
}

// A missing attribute gives fallback instead of the parser's own default.
int twipsAttr(const pugi::xml_node& n, const char* name, int fallback = 0) {
    const pugi::xml_attribute a = n.attribute(name);
    return a ? a.as_int(fallback) : fallback;
}

// w:b, w:i and the like: present means on unless w:val says otherwise.
bool onOff(const pugi::xml_node& n) {
    // Any other w:val, such as "0", "false" or "off", turns the property off.
    const QString v = attr(n, "w:val");
    return v.isEmpty() || v == u"1" || v == u"true" || v == u"on";
}

// Run formatting in which an unset optional means "inherit". over() lays another set on top and
// takes only the values that set defines, so each later layer wins: base style, then style, then
// direct formatting.
struct RunProps {
    std::optional<QString> ascii, eastAsia, color, underline;
    std::optional<bool> bold, italic, hidden;
    std::optional<int> halfPoints;

    void over(const RunProps& o) {
        const auto take = [](auto& mine, const auto& theirs) {
            if (theirs)
                mine = theirs;
        };
        take(ascii, o.ascii);
        take(eastAsia, o.eastAsia);
        take(color, o.color);
        take(underline, o.underline);
        take(bold, o.bold);
        take(italic, o.italic);
        take(hidden, o.hidden);
        take(halfPoints, o.halfPoints);
    }
};

// Paragraph formatting with the same inheriting scheme as RunProps. Spacings and indents are in
// twips.
struct ParaProps {
    std::optional<QString> align, lineRule;
    std::optional<int> before, after, line, left, right, firstLine, hanging;
    std::optional<bool> snapToGrid, pageBreakBefore;
    RunProps mark; // the paragraph mark: the height of an empty paragraph

    void over(const ParaProps& o) {
        const auto take = [](auto& mine, const auto& theirs) {
            if (theirs)
                mine = theirs;
        };
        take(align, o.align);
        take(lineRule, o.lineRule);
        take(before, o.before);
        take(after, o.after);
        take(line, o.line);
        take(left, o.left);
        take(right, o.right);
        take(firstLine, o.firstLine);
        take(hanging, o.hanging);
        take(snapToGrid, o.snapToGrid);
        take(pageBreakBefore, o.pageBreakBefore);
        // The mark's run properties merge value by value rather than being replaced as a whole.
        mark.over(o.mark);
    }
};

RunProps readRun(const pugi::xml_node& rPr) {
    RunProps r;
    if (!rPr)
        return r;
    if (const auto f = rPr.child("w:rFonts")) {
        if (f.attribute("w:ascii"))
            r.ascii = attr(f, "w:ascii");
        if (f.attribute("w:eastAsia"))
            r.eastAsia = attr(f, "w:eastAsia");
    }
    if (const auto n = rPr.child("w:b"))
        r.bold = onOff(n);
    if (const auto n = rPr.child("w:i"))
        r.italic = onOff(n);
    if (const auto n = rPr.child("w:vanish"))
        r.hidden = onOff(n);
    if (const auto n = rPr.child("w:u"))
        r.underline = attr(n, "w:val");
    // A w:sz without a w:val counts as 21 half-points.
    if (const auto n = rPr.child("w:sz"))
        r.halfPoints = n.attribute("w:val").as_int(21);
    if (const auto n = rPr.child("w:color"))
        r.color = attr(n, "w:val");
    return r;
}

ParaProps readPara(const pugi::xml_node& pPr) {
    ParaProps p;
    if (!pPr)
        return p;
    if (const auto n = pPr.child("w:jc"))
        p.align = attr(n, "w:val");
    if (const auto n = pPr.child("w:spacing")) {
        if (n.attribute("w:before"))
            p.before = twipsAttr(n, "w:before");
        if (n.attribute("w:after"))
            p.after = twipsAttr(n, "w:after");
        // For auto spacing w:line is in 240ths of a line, and for exact and atLeast it is in
        // twips. blockFormat reads it both ways; 240 is single spacing.
        if (n.attribute("w:line"))
            p.line = twipsAttr(n, "w:line", 240);
        if (n.attribute("w:lineRule"))
            p.lineRule = attr(n, "w:lineRule");
    }
    if (const auto n = pPr.child("w:ind")) {
        // When both names are present the later one wins, so w:start overrides w:left and w:end
        // overrides w:right.
        for (const char* name : {"w:left", "w:start"})
            if (n.attribute(name))
                p.left = twipsAttr(n, name);
        for (const char* name : {"w:right", "w:end"})
            if (n.attribute(name))
                p.right = twipsAttr(n, name);
        if (n.attribute("w:firstLine"))
            p.firstLine = twipsAttr(n, "w:firstLine");
        if (n.attribute("w:hanging"))
            p.hanging = twipsAttr(n, "w:hanging");
    }
    if (const auto n = pPr.child("w:snapToGrid"))
        p.snapToGrid = onOff(n);
    if (const auto n = pPr.child("w:pageBreakBefore"))
        p.pageBreakBefore = onOff(n);
    p.mark = readRun(pPr.child("w:rPr"));
    return p;
}

struct CellMargins {
    // Twips. Left and right default to 108 (7.2 pixels). read() keeps the current value for any
    // side the element does not give, so calls can be layered.
    int top = 0, left = 108, bottom = 0, right = 108;

    void read(const pugi::xml_node& mar) {
        if (!mar)
            return;
        top = twipsAttr(mar.child("w:top"), "w:w", top);
        bottom = twipsAttr(mar.child("w:bottom"), "w:w", bottom);
        // The logical names w:start and w:end count only when the physical name is absent.
        left = twipsAttr(mar.child("w:left") ? mar.child("w:left") : mar.child("w:start"), "w:w",
                         left);
        right = twipsAttr(mar.child("w:right") ? mar.child("w:right") : mar.child("w:end"), "w:w",
                          right);
    }
};

// A table or cell border; width 0 for none.
struct Border {
    qreal width = 0; // pixels
    QColor color;
};
using Borders = std::map<std::string, Border>; // by element name: "w:top", "w:insideH", ...

// w:sz 4 gives 4 / 8 = 0.5 pt, or 0.667 pixels. A missing w:sz counts as 4, and a size below 2 is
// raised to 2.
Border readBorder(const pugi::xml_node& b) {
    const QString val = attr(b, "w:val");
    // A missing, "nil" or "none" style gives width 0, which means no border.
    if (val.isEmpty() || val == u"nil" || val == u"none")
        return {};
    const QString color = attr(b, "w:color");
    // w:sz is in eighths of a point.
    return {std::max(2, twipsAttr(b, "w:sz", 4)) / 8.0 / kPointsPerPixel,
            color.isEmpty() || color == u"auto" ? QColor(Qt::black)
                                                : QColor(QLatin1Char('#') + color)};
}

void readBorders(const pugi::xml_node& tblBorders, Borders& into) {
    // Existing entries are overwritten side by side. Calling this after the style's borders lets
    // the table's own borders win only for the sides they name.
    for (const auto b : tblBorders.children())
        into[b.name()] = readBorder(b);
}

// Holds what is read from styles.xml: the document defaults, every style by id, and the ids of the
// default paragraph and table styles.
class Styles {
public:
    void read(const pugi::xml_node& root) {
        const auto defaults = root.child("w:docDefaults");
        defaultRun_ = readRun(defaults.child("w:rPrDefault").child("w:rPr"));
        defaultPara_ = readPara(defaults.child("w:pPrDefault").child("w:pPr"));
        for (const auto s : root.children("w:style")) {
            Style style;
            style.type = attr(s, "w:type");
            style.basedOn = attr(s.child("w:basedOn"), "w:val");
            style.para = readPara(s.child("w:pPr"));
            style.run = readRun(s.child("w:rPr"));
            style.cellMargins.read(s.child("w:tblPr").child("w:tblCellMar"));
            readBorders(s.child("w:tblPr").child("w:tblBorders"), style.borders);
            const QString id = attr(s, "w:styleId");
            const QString isDefault = attr(s, "w:default");
            // A style marked default becomes the fallback for an empty paragraph or table style
            // id.
            if (isDefault == u"1" || isDefault == u"true" || isDefault == u"on") {
                if (style.type == u"paragraph")
                    defaultParagraph_ = id;
                else if (style.type == u"table")
                    defaultTable_ = id;
            }
            // A later style with the same id replaces the earlier one.
            styles_.insert(id, style);
        }
    }

    // Document defaults, then the style and those it is based on, base first.
    void paragraph(const QString& id, ParaProps& p, RunProps& r) const {
        p = defaultPara_;
        r = defaultRun_;
        // An empty id uses the default paragraph style. An unknown id leaves only the document
        // defaults.
        apply(id.isEmpty() ? defaultParagraph_ : id, p, r, 0);
    }
    void character(const QString& id, RunProps& r) const {
        // A character style is layered onto r as the caller passes it, which is the paragraph's
        // resolved run. Document defaults are not applied again here.
        ParaProps unused;
        apply(id, unused, r, 0);
    }
    CellMargins tableCellMargins() const {
        const auto it = styles_.find(defaultTable_);
        // Only the default table style's own margins are used, without its basedOn chain.
        return it == styles_.end() ? CellMargins() : it->cellMargins;
    }
    // The borders of a table style with those it is based on; the default table style's
    // when id is empty.
    Borders tableBorders(const QString& id, int depth = 0) const {
        const auto it = styles_.find(id.isEmpty() ? defaultTable_ : id);
        // The depth limit ends a basedOn cycle. Bases deeper than 16 levels are ignored.
        if (it == styles_.end() || depth > 16)
            return {};
        // The base's borders come first, then this style's sides overwrite them.
        Borders out = it->basedOn.isEmpty() ? Borders() : tableBorders(it->basedOn, depth + 1);
        for (const auto& [side, border] : it->borders)
            out[side] = border;
        return out;
    }

private:
    struct Style {
        QString type, basedOn;
        ParaProps para;
        RunProps run;
        CellMargins cellMargins;
        Borders borders;
    };

    // Recurses to the deepest base first, so each derived style overrides its base. Past 16 levels
    // the recursion stops quietly.
    void apply(const QString& id, ParaProps& p, RunProps& r, int depth) const {
        const auto it = styles_.find(id);
        if (it == styles_.end() || depth > 16)
            return;
        if (!it->basedOn.isEmpty())
            apply(it->basedOn, p, r, depth + 1);
        p.over(it->para);
        r.over(it->run);
    }

    QMap<QString, Style> styles_;
    RunProps defaultRun_;
    ParaProps defaultPara_;
    QString defaultParagraph_, defaultTable_;
};

// The families Qt tries in turn, character by character: the Latin font, then the Chinese
// one, each with what stands in for it here, then the program's Song chain.
QStringList families(const RunProps& r) {
    const QStringList song = {QStringLiteral("SimSun"), QStringLiteral("宋体"),
                              QStringLiteral("Noto Serif CJK SC")};
    const QStringList hei = {QStringLiteral("SimHei"), QStringLiteral("黑体"),
                             QStringLiteral("Noto Sans CJK SC")};
    const auto chain = [&](const QString& name) -> QStringList {
        static const QStringList songNames = {QStringLiteral("宋体"),   QStringLiteral("SimSun"),
                                              QStringLiteral("新宋体"), QStringLiteral("NSimSun"),
                                              QStringLiteral("仿宋"),   QStringLiteral("楷体")};
        static const QStringList heiNames = {QStringLiteral("黑体"), QStringLiteral("SimHei"),
                                             QStringLiteral("微软雅黑"),
                                             QStringLiteral("Microsoft YaHei")};
        if (songNames.contains(name))
            return song;
        if (heiNames.contains(name))
            return hei;
        if (name == u"Times New Roman")
            return {name, QStringLiteral("Liberation Serif")};
        if (name == u"Arial")
            return {name, QStringLiteral("Liberation Sans")};
        return {name};
    };
    QStringList out;
    // Latin name first, then the East Asian one, with no duplicates. For example, ascii "Times New
    // Roman" with eastAsia "宋体" gives Times New Roman, Liberation Serif, SimSun, 宋体, Noto Serif
    // CJK SC, and the final loop then adds nothing.
    for (const auto& name : {r.ascii, r.eastAsia})
        if (name && !name->isEmpty())
            for (const QString& f : chain(*name))
                if (!out.contains(f))
                    out.append(f);
    for (const QString& f : song)
        if (!out.contains(f))
            out.append(f);
    return out;
}

QTextCharFormat charFormat(const RunProps& r) {
    QTextCharFormat f;
    f.setFontFamilies(families(r));
    // Without a size the run uses 20 half-points, which is 10 points.
    f.setFontPointSize(r.halfPoints.value_or(20) / 2.0);
    f.setFontWeight(r.bold.value_or(false) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(r.italic.value_or(false));
    // Any underline value other than "none" draws a plain underline.
    f.setFontUnderline(r.underline && *r.underline != u"none");
    if (r.color && *r.color != u"auto")
        f.setForeground(QColor(QLatin1Char('#') + *r.color));
    return f;
}

struct Section {
    // Page size and margins are kept in layout pixels. read() converts the twip values and keeps
    // these defaults for any attribute it does not find.
    QSizeF page{px(11906), px(16838)};
    qreal top = px(1440), bottom = px(1440), left = px(1800), right = px(1800);
    qreal header = px(851), footer = px(992);
    qreal gridPitch = 0; // the line grid, when paragraphs snap to it
    bool titlePage = false;
    QString defaultFooter, firstFooter, defaultHeader, firstHeader; // part names

    void read(const pugi::xml_node& sectPr, const Package& pkg, const QString& partName) {
        if (const auto s = sectPr.child("w:pgSz"))
            page = QSizeF(px(twipsAttr(s, "w:w", 11906)), px(twipsAttr(s, "w:h", 16838)));
        if (const auto m = sectPr.child("w:pgMar")) {
            // Only the size of the top and bottom margins is used; a negative value gives the same
            // distance as a positive one.
            top = px(std::abs(twipsAttr(m, "w:top", 1440)));
            bottom = px(std::abs(twipsAttr(m, "w:bottom", 1440)));
            left = px(twipsAttr(m, "w:left", 1800));
            right = px(twipsAttr(m, "w:right", 1800));
            header = px(twipsAttr(m, "w:header", 851));
            footer = px(twipsAttr(m, "w:footer", 992));
        }
        if (const auto g = sectPr.child("w:docGrid")) {
            const QString type = attr(g, "w:type");
            // Only these grid types snap lines. Any other type leaves gridPitch at 0, and
            // paragraphs keep their own spacing.
            if (type == u"lines" || type == u"linesAndChars" || type == u"snapToChars")
                gridPitch = px(twipsAttr(g, "w:linePitch", 0));
        }
        titlePage = sectPr.child("w:titlePg") && onOff(sectPr.child("w:titlePg"));

        // Header and footer parts through the document's relationships.
        QMap<QString, QString> targets;
        // Maps each relationship Id to a part name resolved against the main part's folder, so
        // references can name header and footer parts.
        if (const PackagePart* rels = pkg.find(relationshipsPartName(partName))) {
            pugi::xml_document doc;
            if (doc.load_buffer(rels->bytes.constData(), size_t(rels->bytes.size())))
                for (const auto r : doc.document_element().children("Relationship"))
                    targets.insert(attr(r, "Id"), resolvePartName(partName, attr(r, "Target")));
        }
        for (const auto ref : sectPr.children()) {
            const std::string_view name = ref.name();
            if (name != "w:footerReference" && name != "w:headerReference")
                continue;
            const bool footerRef = name == "w:footerReference";
            const QString type = attr(ref, "w:type");
            // An r:id without a relationship gives an empty name, which marginal() treats as
            // having no header or footer.
            const QString target = targets.value(attr(ref, "r:id"));
            // Only "first" and default references are kept; references of other types are skipped.
            if (type == u"first")
                (footerRef ? firstFooter : firstHeader) = target;
            else if (type.isEmpty() || type == u"default")
                (footerRef ? defaultFooter : defaultHeader) = target;
        }
    }
};

// A row whose least height Qt cannot express: met afterwards with cell padding.
struct RowHeight {
    QTextTable* table;
    int tableIndex, row;
    // The row's least height in pixels, from w:trHeight.
    qreal least;
};

// Height a cell lacks, by table (in document order), row and column.
using CellKey = std::tuple<int, int, int>;
using MissingHeights = std::map<CellKey, qreal>;

// What the first layout teaches the next build.
struct LayoutFixes {
    MissingHeights missing;
    // Cells of rows running over a page: Qt would centre them in the gap between the pages.
    std::set<CellKey> topAligned;
};

// Writes WordprocessingML body content into a QTextDocument through a cursor.
class Builder {
public:
    // Keeps references to styles and section, so both must outlive the builder.
    Builder(const Styles& styles, const Section& section, QPaintDevice* device)
        : styles_(styles), section_(section), device_(device) {}

    // Set by the caller before build. The body leaves it 0, and headers and footers get the
    // 1-based page.
    int pageNumber = 0; // what a PAGE field shows
    LayoutFixes fixes;
    // Collected during build for missingHeights after the first layout.
    std::vector<RowHeight> rowHeights;
    // In document order, so a table's index here is the first member of its CellKeys in fixes.
    std::vector<QTextTable*> tables;

    // Fills doc, whose single empty block the first paragraph takes.
    void build(const pugi::xml_node& container, QTextDocument& doc) {
        QTextCursor cursor(&doc);
        // While fresh_ is true, the next paragraph takes the current empty block instead of
        // inserting a new one.
        fresh_ = true;
        content(container, cursor);
    }

private:
    void content(const pugi::xml_node& container, QTextCursor& cursor) {
        for (const auto child : container.children()) {
            const std::string_view name = child.name();
            // Other body children, such as w:sectPr, add nothing.
            if (name == "w:p")
                paragraph(child, cursor);
            else if (name == "w:tbl")
                table(child, cursor);
            else if (name == "w:sdt")
                content(child.child("w:sdtContent"), cursor);
        }
    }

    void paragraph(const pugi::xml_node& p, QTextCursor& cursor) {
        const auto pPr = p.child("w:pPr");
        ParaProps props;
        RunProps styleRun;
        // Style first, then the paragraph's direct properties over it. styleRun keeps the style's
        // run properties, which every run of the paragraph starts from.
        styles_.paragraph(attr(pPr.child("w:pStyle"), "w:val"), props, styleRun);
        props.over(readPara(pPr));
        // The mark format, made of style run plus mark properties, sizes empty lines and grid
        // spacing and formats inserted page-break blocks.
        RunProps markRun = styleRun;
        markRun.over(props.mark);
        const QTextCharFormat markFormat = charFormat(markRun);
        startBlock(cursor, blockFormat(props, markFormat), markFormat);
        // A field left open by a damaged paragraph hides nothing beyond it.
        fields_.clear();
        runs(p, cursor, styleRun, markFormat);
    }

    void startBlock(QTextCursor& cursor, const QTextBlockFormat& bf, const QTextCharFormat& cf) {
        if (fresh_) {
            // Merged, not set: the first block of a table cell carries the cell's spans.
            cursor.setBlockFormat(bf);
            // mergeBlockCharFormat keeps what the cell format already holds and adds the mark's
            // character format.
            cursor.mergeBlockCharFormat(cf);
        } else {
            cursor.insertBlock(bf, cf);
        }
        fresh_ = false;
    }

    QTextBlockFormat blockFormat(const ParaProps& p, const QTextCharFormat& mark) const {
        QTextBlockFormat f;
        // AlignAbsolute pins left and right against the text direction. A missing or unknown w:jc
        // aligns left.
        const QString align = p.align.value_or(QString());
        if (align == u"center")
            f.setAlignment(Qt::AlignHCenter);
        else if (align == u"right" || align == u"end")
            f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        else if (align == u"both" || align == u"distribute")
            f.setAlignment(Qt::AlignJustify);
        else
            f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        f.setTopMargin(px(p.before.value_or(0)));
        f.setBottomMargin(px(p.after.value_or(0)));
        f.setLeftMargin(px(p.left.value_or(0)));
        f.setRightMargin(px(p.right.value_or(0)));
        // A hanging indent wins over a first-line indent when both are set. Hanging 420 twips
        // gives a text indent of -28 pixels.
        if (p.hanging)
            f.setTextIndent(-px(*p.hanging));
        else if (p.firstLine)
            f.setTextIndent(px(*p.firstLine));
        if (p.pageBreakBefore.value_or(false))
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);

        // Without spacing the paragraph is single-spaced with the auto rule.
        const int line = p.line.value_or(240);
        const QString rule = p.lineRule.value_or(QStringLiteral("auto"));
        if (rule == u"exact") {
            // Exact and atLeast take w:line as twips: 360 gives 24 pixels, fixed or as a minimum.
            f.setLineHeight(px(line), QTextBlockFormat::FixedHeight);
        } else if (rule == u"atLeast") {
            f.setLineHeight(px(line), QTextBlockFormat::MinimumHeight);
        } else if (section_.gridPitch > 0 && p.snapToGrid.value_or(true)) {
            // Lines on the document grid take whole grid lines.
            const qreal natural = QFontMetricsF(mark.font(), device_).lineSpacing();
            const qreal lines = std::max(1.0, std::ceil(natural / section_.gridPitch - 0.01));
            f.setLineHeight(lines * section_.gridPitch * line / 240.0,
                            QTextBlockFormat::FixedHeight);
        } else if (line != 240) {
            f.setLineHeight(line * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        }
        return f;
    }

    // One open field: its instruction text gathered from w:instrText, and whether its w:separate
    // has been passed.
    struct Field {
        QString instruction;
        bool inResult = false;
    };

    // Text is hidden while any open field is still in its instruction. It is also hidden inside a
    // PAGE field's stored result, because the page number was written at the separator instead.
    bool hiddenByField() const {
        for (const Field& f : fields_) {
            if (!f.inResult)
                return true;
            const QString code = f.instruction.trimmed().section(u' ', 0, 0).toUpper();
            if (code == u"PAGE")
                return true; // shown as the page number at its separator
        }
        return false;
    }

    void runs(const pugi::xml_node& parent, QTextCursor& cursor, const RunProps& styleRun,
              const QTextCharFormat& markFormat) {
        for (const auto child : parent.children()) {
            const std::string_view name = child.name();
            if (name == "w:r") {
                run(child, cursor, styleRun, markFormat);
            } else if (name == "w:fldSimple" &&
                       attr(child, "w:instr").trimmed().section(u' ', 0, 0).toUpper() == u"PAGE") {
                cursor.insertText(QString::number(pageNumber), charFormat(styleRun));
            } else if (name == "w:hyperlink" || name == "w:ins" || name == "w:smartTag" ||
                       name == "w:fldSimple" || name == "w:customXml") {
                runs(child, cursor, styleRun, markFormat);
            } else if (name == "w:sdt") {
                runs(child.child("w:sdtContent"), cursor, styleRun, markFormat);
            }
        }
    }

    void run(const pugi::xml_node& r, QTextCursor& cursor, const RunProps& styleRun,
             const QTextCharFormat& markFormat) {
        const auto rPr = r.child("w:rPr");
        // Paragraph style run, then the character style, then the run's direct properties.
        RunProps props2 = styleRun;
        styles_.character(attr(rPr.child("w:rStyle"), "w:val"), props2);
        props2.over(readRun(rPr));
        const QTextCharFormat format = charFormat(props2);
        const bool hidden = props2.hidden.value_or(false);
        QString text;
        // Text is gathered and inserted in one piece per stretch. It is flushed before a page
        // break and at each field character, so hiding switches on and off at the right point.
        const auto flush = [&] {
            if (!text.isEmpty() && !hidden && !hiddenByField())
                cursor.insertText(text, format);
            text.clear();
        };
        for (const auto c : r.children()) {
            const std::string_view name = c.name();
            if (name == "w:t") {
                text += QString::fromUtf8(c.text().get());
            } else if (name == "w:tab") {
                text += u'\t';
            } else if (name == "w:br" || name == "w:cr") {
                // A page break starts a new block that keeps the current paragraph's format,
                // breaks the page before it and drops the first-line indent. The rest of the run
                // continues in that block.
                if (attr(c, "w:type") == u"page") {
                    flush();
                    QTextBlockFormat bf = cursor.blockFormat();
                    bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                    bf.setTextIndent(0);
                    cursor.insertBlock(bf, markFormat);
                } else {
                    // Any other break stays inside the paragraph as a line separator.
                    text += QChar(QChar::LineSeparator);
                }
            } else if (name == "w:noBreakHyphen") {
                text += u'-';
            } else if (name == "w:instrText") {
                // Instruction text goes to the innermost open field and is dropped when no field
                // is open.
                if (!fields_.empty())
                    fields_.back().instruction += QString::fromUtf8(c.text().get());
            } else if (name == "w:fldChar") {
                flush();
                const QString type = attr(c, "w:fldCharType");
                if (type == u"begin") {
                    fields_.push_back({});
                } else if (type == u"separate" && !fields_.empty()) {
                    fields_.back().inResult = true;
                    const QString code =
                        fields_.back().instruction.trimmed().section(u' ', 0, 0).toUpper();
                    // The PAGE field is popped so that only enclosing fields decide whether the
                    // number shows. It is then pushed back as a PAGE field already in its result,
                    // which hides the stored result until its w:end.
                    if (code == u"PAGE") {
                        fields_.pop_back();
                        if (!hiddenByField())
                            cursor.insertText(QString::number(pageNumber), format);
                        fields_.push_back({QStringLiteral("PAGE"), true});
                    }
                } else if (type == u"end" && !fields_.empty()) {
                    // w:end closes the innermost field. An end with no field open, like a separate
                    // with none open, is ignored.
                    fields_.pop_back();
                }
            }
        }
        flush();
    }

    // A w:tc placed on the table grid: row, first grid column (after any w:gridBefore) and the
    // number of grid columns it spans.
    struct GridCell {
        pugi::xml_node tc;
        int row = 0, column = 0, span = 1;
        QString vMerge; // "", "restart" or "continue"
    };

    void table(const pugi::xml_node& tbl, QTextCursor& cursor) {
        std::vector<qreal> widths;
        // Column widths come from w:tblGrid, in pixels.
        for (const auto col : tbl.child("w:tblGrid").children("w:gridCol"))
            widths.push_back(px(twipsAttr(col, "w:w", 0)));
        std::vector<pugi::xml_node> rows;
        for (const auto tr : tbl.children("w:tr"))
            rows.push_back(tr);
        if (rows.empty())
            return;

        std::vector<GridCell> cells;
        int columns = int(widths.size());
        for (int r = 0; r < int(rows.size()); ++r) {
            // w:gridBefore skips that many grid columns before the row's first cell.
            int column =
                twipsAttr(rows[size_t(r)].child("w:trPr").child("w:gridBefore"), "w:val", 0);
            for (const auto tc : rows[size_t(r)].children("w:tc")) {
                const auto tcPr = tc.child("w:tcPr");
                GridCell cell{tc,
                              r,
                              column,
                              std::max(1, twipsAttr(tcPr.child("w:gridSpan"), "w:val", 1)),
                              {}};
                // A w:vMerge without w:val continues the merge from the cell above.
                if (const auto vm = tcPr.child("w:vMerge"))
                    cell.vMerge = attr(vm, "w:val") == u"restart" ? QStringLiteral("restart")
                                                                  : QStringLiteral("continue");
                column += cell.span;
                cells.push_back(cell);
            }
            // The table is as wide as the grid or its widest row, whichever is wider.
            columns = std::max(columns, column);
        }
        if (columns == 0)
            return;
        // Columns beyond w:tblGrid get px(1000), about 66.7 pixels each.
        while (int(widths.size()) < columns)
            widths.push_back(px(1000));

        const auto tblPr = tbl.child("w:tblPr");
        QTextTableFormat tf;
        // Qt's own borders, spacing and padding are zeroed. Borders and padding come from each
        // cell's format below.
        tf.setBorderCollapse(true);
        tf.setBorder(0);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setMargin(0);
        const QString jc = attr(tblPr.child("w:jc"), "w:val");
        tf.setAlignment(jc == u"center"                    ? Qt::AlignHCenter
                        : (jc == u"right" || jc == u"end") ? Qt::AlignRight
                                                           : Qt::AlignLeft);
        QList<QTextLength> constraints;
        for (qreal w : widths)
            constraints.append(QTextLength(QTextLength::FixedLength, w));
        tf.setColumnWidthConstraints(constraints);
        // Only the unbroken run of w:tblHeader rows at the top counts as header rows.
        int headerRows = 0;
        while (headerRows < int(rows.size()) &&
               rows[size_t(headerRows)].child("w:trPr").child("w:tblHeader"))
            ++headerRows;
        tf.setHeaderRowCount(headerRows);
        // A short row leaves its trailing cells empty.
        QTextTable* table = cursor.insertTable(int(rows.size()), columns, tf);
        const int tableIndex = int(tables.size());
        tables.push_back(table);

        // Margins are layered as default table style, then the table's w:tblCellMar, then each
        // cell's w:tcMar below.
        CellMargins margins = styles_.tableCellMargins();
        margins.read(tblPr.child("w:tblCellMar"));
        Borders borders = styles_.tableBorders(attr(tblPr.child("w:tblStyle"), "w:val"));
        readBorders(tblPr.child("w:tblBorders"), borders);

        // Merges first: filling a merged cell afterwards keeps its content whole.
        for (const GridCell& c : cells) {
            if (c.vMerge == u"continue")
                continue;
            // A restart cell spans down over each following row with a "continue" cell at the same
            // grid column. A restart on row 1 with continues on rows 2 and 3 gives down = 3.
            int down = 1;
            if (c.vMerge == u"restart")
                for (int r = c.row + 1; r < int(rows.size()); ++r) {
                    bool continues = false;
                    for (const GridCell& below : cells)
                        if (below.row == r && below.column == c.column &&
                            below.vMerge == u"continue")
                            continues = true;
                    if (!continues)
                        break;
                    ++down;
                }
            if (down > 1 || c.span > 1)
                table->mergeCells(c.row, c.column, down, c.span);
        }

        for (const GridCell& c : cells) {
            if (c.vMerge == u"continue")
                continue;
            QTextTableCell cell = table->cellAt(c.row, c.column);
            QTextCursor inCell = cell.firstCursorPosition();
            // The cell's first block is reused for the cell's first paragraph, and the outer state
            // comes back afterwards.
            const bool wasFresh = fresh_;
            fresh_ = true;
            content(c.tc, inCell);
            fresh_ = wasFresh;

            // The cell's format is its first paragraph's character format too: set after the
            // content, over it.
            const auto tcPr = c.tc.child("w:tcPr");
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            CellMargins m = margins;
            m.read(tcPr.child("w:tcMar"));
            cf.setTopPadding(px(m.top));
            cf.setBottomPadding(px(m.bottom));
            cf.setLeftPadding(px(m.left));
            cf.setRightPadding(px(m.right));
            const QString valign = attr(tcPr.child("w:vAlign"), "w:val");
            cf.setVerticalAlignment(valign == u"center"   ? QTextCharFormat::AlignMiddle
                                    : valign == u"bottom" ? QTextCharFormat::AlignBottom
                                                          : QTextCharFormat::AlignTop);
            // A cell of a row split over a page in an earlier layout is forced to the top,
            // whatever its w:vAlign says.
            if (fixes.topAligned.count({tableIndex, c.row, c.column}))
                cf.setVerticalAlignment(QTextCharFormat::AlignTop);
            if (const auto it = fixes.missing.find({tableIndex, c.row, c.column});
                it != fixes.missing.end()) {
                // Placed as the cell aligns its content.
                const qreal extra = it->second;
                // With extra 10 pixels, a middle-aligned cell gets 5 on top and 5 below, a
                // bottom-aligned cell 10 on top, and a top-aligned cell 10 below.
                switch (cf.verticalAlignment()) {
                case QTextCharFormat::AlignMiddle:
                    cf.setTopPadding(cf.topPadding() + extra / 2);
                    cf.setBottomPadding(cf.bottomPadding() + extra / 2);
                    break;
                case QTextCharFormat::AlignBottom:
                    cf.setTopPadding(cf.topPadding() + extra);
                    break;
                default:
                    cf.setBottomPadding(cf.bottomPadding() + extra);
                    break;
                }
            }
            const QString fill = attr(tcPr.child("w:shd"), "w:fill");
            if (!fill.isEmpty() && fill != u"auto")
                cf.setBackground(QColor(QLatin1Char('#') + fill));
            // The bottom row of a vertically merged cell decides whether its bottom border is the
            // table's outer one.
            const int lastRow = c.row + cell.rowSpan() - 1;
            // The cell's own w:tcBorders side wins. Otherwise the table's outer border applies on
            // the table edge and its inside border elsewhere, and no border at all is the default.
            const auto side = [&](const char* own, const char* outer, const char* inner,
                                  bool isOuter) {
                if (const auto b = tcPr.child("w:tcBorders").child(own))
                    return readBorder(b);
                const auto it = borders.find(isOuter ? outer : inner);
                return it == borders.end() ? Border() : it->second;
            };
            // Sets a side's width, style and colour through member pointers, so four sides share
            // the code. A zero width sets no style and no colour.
            const auto apply = [&](const Border& b, auto setWidth, auto setStyle, auto setBrush) {
                (cf.*setWidth)(b.width);
                (cf.*setStyle)(b.width > 0 ? QTextFrameFormat::BorderStyle_Solid
                                           : QTextFrameFormat::BorderStyle_None);
                if (b.width > 0)
                    (cf.*setBrush)(b.color);
            };
            apply(side("w:top", "w:top", "w:insideH", c.row == 0),
                  &QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderStyle,
                  &QTextTableCellFormat::setTopBorderBrush);
            apply(side("w:bottom", "w:bottom", "w:insideH", lastRow == int(rows.size()) - 1),
                  &QTextTableCellFormat::setBottomBorder,
                  &QTextTableCellFormat::setBottomBorderStyle,
                  &QTextTableCellFormat::setBottomBorderBrush);
            apply(side("w:left", "w:left", "w:insideV", c.column == 0),
                  &QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderStyle,
                  &QTextTableCellFormat::setLeftBorderBrush);
            // A cell is on the right edge when its span reaches the last grid column.
            apply(side("w:right", "w:right", "w:insideV", c.column + c.span == columns),
                  &QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderStyle,
                  &QTextTableCellFormat::setRightBorderBrush);
            cell.setFormat(cf);
        }

        for (int r = 0; r < int(rows.size()); ++r) {
            const auto h = rows[size_t(r)].child("w:trPr").child("w:trHeight");
            // Every positive w:trHeight is recorded as a least height for missingHeights.
            if (h && twipsAttr(h, "w:val", 0) > 0)
                rowHeights.push_back({table, tableIndex, r, px(twipsAttr(h, "w:val", 0))});
        }

        // The cursor moves to the block after the table. fresh_ makes the next paragraph take that
        // block instead of adding one.
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        fresh_ = true;
    }

    const Styles& styles_;
    const Section& section_;
    QPaintDevice* device_;
    std::vector<Field> fields_;
    // True at the start and after a table, and inside a cell while its first paragraph is pending.
    bool fresh_ = true;
};

// Qt knows no least row height: the cells of such a row get what they lack as padding. Found
// on a laid-out document, applied when it is built again, as changing cells one by one would
// lay the document out again after each.
MissingHeights missingHeights(QTextDocument& doc, const std::vector<RowHeight>& rows) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    MissingHeights missing;
    for (const RowHeight& rh : rows) {
        for (int col = 0; col < rh.table->columns(); ++col) {
            const QTextTableCell cell = rh.table->cellAt(rh.row, col);
            // Skips grid positions covered by another cell's span, and cells spanning several
            // rows, whose height no single row decides.
            if (cell.row() != rh.row || cell.column() != col || cell.rowSpan() != 1)
                continue;
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            // Cell padding plus the laid-out height of each block in the cell. With least 40,
            // padding 0 and blocks of 24, missing is 16.
            qreal content = cf.topPadding() + cf.bottomPadding();
            for (QTextBlock b = cell.firstCursorPosition().block();
                 b.isValid() && b.position() <= cell.lastCursorPosition().position(); b = b.next())
                content += layout->blockBoundingRect(b).height();
            if (content < rh.least)
                missing[{rh.tableIndex, rh.row, col}] = rh.least - content;
        }
    }
    return missing;
}

// The cells, not aligned to the top, of table rows that run over a page boundary.
std::set<CellKey> splitRows(QTextDocument& doc, const std::vector<QTextTable*>& tables) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const qreal pageHeight = doc.pageSize().height();
    std::set<CellKey> out;
    for (int t = 0; t < int(tables.size()); ++t) {
        QTextTable* table = tables[size_t(t)];
        for (int r = 0; r < table->rows(); ++r) {
            qreal top = std::numeric_limits<qreal>::max();
            qreal bottom = 0;
            std::vector<int> centred;
            for (int col = 0; col < table->columns(); ++col) {
                const QTextTableCell cell = table->cellAt(r, col);
                // Positions covered by a spanning cell are counted once, through their top-left
                // cell.
                if (cell.row() != r || cell.column() != col)
                    continue;
                top = std::min(top,
                               layout->blockBoundingRect(cell.firstCursorPosition().block()).top());
                bottom = std::max(
                    bottom, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
                if (cell.format().verticalAlignment() != QTextCharFormat::AlignTop)
                    centred.push_back(col);
            }
            // The row's top and bottom fall on different pages when their page indexes differ.
            // bottom - 1 keeps a row that ends exactly on a boundary on the upper page. With page
            // height 1000, top 980 and bottom 1010, the pages are 0 and 1, so the row is split.
            if (bottom > top && int(top / pageHeight) != int((bottom - 1) / pageHeight))
                for (int col : centred)
                    out.insert({t, r, col});
        }
    }
    return out;
}

QImage layoutDevice() {
    // The image serves only as a paint device that reports 96 dpi, about 3780 dots per meter, so
    // font metrics match the layout's pixels.
    QImage image(8, 8, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kLayoutDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

} // namespace

// Everything a load produces. The package and parsed XML stay alive so headers and footers can be
// built when pages are painted.
struct ReportPreview::Impl {
    QImage device = layoutDevice();
    Package package;
    Styles styles;
    Section section;
    pugi::xml_document document;
    std::unique_ptr<QTextDocument> body = std::make_unique<QTextDocument>();
    QString error;
    bool loaded = false;

    void prepare(QTextDocument& doc) {
        // Metrics come from the 96-dpi device with design metrics. No document margin or indent is
        // added, so only the section margins set on the root frame apply.
        doc.documentLayout()->setPaintDevice(&device);
        doc.setUseDesignMetrics(true);
        doc.setDocumentMargin(0);
        doc.setIndentWidth(0);
    }

    // A header or footer part for the page, laid out over the text width.
    std::unique_ptr<QTextDocument> marginal(const QString& part, int pageNumber) {
        const PackagePart* p = part.isEmpty() ? nullptr : package.find(part);
        if (!p)
            return nullptr;
        pugi::xml_document xml;
        if (!xml.load_buffer(p->bytes.constData(), size_t(p->bytes.size()),
                             pugi::parse_default | pugi::parse_ws_pcdata_single))
            return nullptr;
        auto doc = std::make_unique<QTextDocument>();
        // Header and footer lines do not snap to the body's grid.
        Section plain = section;
        plain.gridPitch = 0;
        Builder builder(styles, plain, &device);
        builder.pageNumber = pageNumber;
        builder.build(xml.document_element(), *doc);
        prepare(*doc);
        // Laid out over the text width between the side margins.
        doc->setTextWidth(section.page.width() - section.left - section.right);
        return doc;
    }
};

ReportPreview::ReportPreview() : d(std::make_unique<Impl>()) {}
ReportPreview::~ReportPreview() = default;

bool ReportPreview::load(const QByteArray& bytes) {
    // Cleared first, so any failure below leaves the preview unloaded: pageCount gives 0 and toPdf
    // refuses.
    d->loaded = false;
    QString why;
    auto package = Package::fromZip(bytes, &why);
    const PackagePart* main =
        package ? package->find(QStringLiteral("word/document.xml")) : nullptr;
    // An unreadable archive and a missing word/document.xml give the same message. The reader's
    // error text is not shown.
    if (!main) {
        d->error = QStringLiteral("结项报告无法预览：文件不是Word文档。");
        return false;
    }
    d->package = std::move(*package);
    // Looked up again in the stored package rather than kept from the local one that was moved
    // from.
    main = d->package.find(QStringLiteral("word/document.xml"));
    // parse_ws_pcdata_single keeps a text node that is only whitespace when it is the element's
    // only child, so a w:t holding only spaces keeps them.
    const auto parsed = d->document.load_buffer(main->bytes.constData(), size_t(main->bytes.size()),
                                                pugi::parse_default | pugi::parse_ws_pcdata_single);
    const auto body = d->document.document_element().child("w:body");
    if (!parsed || !body) {
        d->error = QStringLiteral("结项报告无法预览：Word文档的正文无法读取。");
        return false;
    }
    // Styles and section are reset so nothing carries over from an earlier load.
    d->styles = Styles();
    if (const PackagePart* styles = d->package.find(QStringLiteral("word/styles.xml"))) {
        pugi::xml_document xml;
        if (xml.load_buffer(styles->bytes.constData(), size_t(styles->bytes.size())))
            d->styles.read(xml.document_element());
    }
    d->section = Section();
    d->section.read(body.child("w:sectPr"), d->package, main->name);

    // Built before the layout is attached, which would follow every insertion.
    const auto build = [&](QTextDocument& doc, const LayoutFixes& fixes) {
        Builder builder(d->styles, d->section, &d->device);
        builder.fixes = fixes;
        builder.build(body, doc);
        d->prepare(doc);
        const Section& s = d->section;
        QTextFrameFormat root = doc.rootFrame()->frameFormat();
        root.setTopMargin(s.top);
        root.setBottomMargin(s.bottom);
        root.setLeftMargin(s.left);
        root.setRightMargin(s.right);
        root.setPadding(0);
        root.setBorder(0);
        doc.rootFrame()->setFrameFormat(root);
        doc.setPageSize(s.page);
        // The table pointers belong to doc and are valid only while doc lives.
        return std::make_pair(builder.rowHeights, builder.tables);
    };
    LayoutFixes fixes;
    {
        // The first layout is thrown away at the end of this block, together with the table
        // pointers it returned.
        QTextDocument first;
        const auto [rows, tables] = build(first, {});
        // Missing heights are measured once on the plain layout. Split rows are gathered from
        // every round after it as well.
        fixes.missing = missingHeights(first, rows);
        fixes.topAligned = splitRows(first, tables);
    }
    // Rows made higher may move others over a page; a few rounds settle it.
    for (int round = 0;; ++round) {
        // A fresh document each time: one with a layout would lay out after every insertion.
        d->body = std::make_unique<QTextDocument>();
        const auto [rows, tables] = build(*d->body, fixes);
        Q_UNUSED(rows);
        const std::set<CellKey> split = splitRows(*d->body, tables);
        // Stops when every split cell was already top-aligned, or after the third fixed build
        // (round 2), whichever comes first. std::includes works here because std::set keeps both
        // ranges sorted.
        if (round == 2 || std::includes(fixes.topAligned.begin(), fixes.topAligned.end(),
                                        split.begin(), split.end()))
            break;
        // New split cells join the earlier ones, so a cell once top-aligned stays so in later
        // rounds.
        fixes.topAligned.insert(split.begin(), split.end());
    }
    d->loaded = true;
    return true;
}

QString ReportPreview::errorString() const {
    return d->error;
}

int ReportPreview::pageCount() const {
    return d->loaded ? d->body->pageCount() : 0;
}

QSizeF ReportPreview::pageSizePoints() const {
    // Layout pixels times 0.75 give points.
    return d->section.page * kPointsPerPixel;
}

QString ReportPreview::text() const {
    QString text = d->body->toPlainText();
    // U+2002 (en space) is turned into an ordinary space.
    text.replace(QChar(0x2002), u' ');
    return text;
}

int ReportPreview::pageOf(const QString& text) const {
    if (!d->loaded)
        return -1;
    // The first block containing the text decides. The page is its top over the page height,
    // counted from 0, so a top at 1500 with page height 1000 gives page 1. Not loaded or not found
    // gives -1.
    for (QTextBlock b = d->body->begin(); b.isValid(); b = b.next())
        if (b.text().contains(text)) {
            const qreal y = d->body->documentLayout()->blockBoundingRect(b).top();
            return int(y / d->section.page.height());
        }
    return -1;
}

void ReportPreview::paintPage(QPainter& painter, int index) const {
    if (index < 0 || index >= pageCount())
        return;
    const Section& s = d->section;
    painter.save();
    // The caller's painter works in points. Scaling by 0.75 lets everything below use layout
    // pixels.
    painter.scale(kPointsPerPixel, kPointsPerPixel);
    painter.setClipRect(QRectF(QPointF(0, 0), s.page), Qt::IntersectClip);

    painter.save();
    // The body is one tall layout, and page index takes the strip from index × height to (index +
    // 1) × height. The translation moves that strip to the top of the page.
    const QRectF view(0, index * s.page.height(), s.page.width(), s.page.height());
    painter.translate(0, -view.top());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.setClipRect(view, Qt::IntersectClip);
    d->body->documentLayout()->draw(&painter, context);
    painter.restore();

    // The first page of a section with a title page has its own header and footer.
    const bool first = index == 0 && s.titlePage;
    QAbstractTextDocumentLayout::PaintContext plain;
    plain.palette.setColor(QPalette::Text, Qt::black);
    // Built for this page with its 1-based number, and placed at the left margin and the header
    // distance from the top.
    if (const auto header = d->marginal(first ? s.firstHeader : s.defaultHeader, index + 1)) {
        painter.save();
        painter.translate(s.left, s.header);
        header->documentLayout()->draw(&painter, plain);
        painter.restore();
    }
    if (const auto footer = d->marginal(first ? s.firstFooter : s.defaultFooter, index + 1)) {
        painter.save();
        // Placed so its bottom sits at the footer distance above the page's bottom edge.
        painter.translate(s.left, s.page.height() - s.footer - footer->size().height());
        footer->documentLayout()->draw(&painter, plain);
        painter.restore();
    }
    painter.restore();
}

QImage ReportPreview::pageImage(int index, qreal dotsPerInch) const {
    const QSizeF points = pageSizePoints();
    // Points to device pixels: 144 dpi gives scale 2, so each point becomes two pixels.
    const qreal scale = dotsPerInch / 72;
    QImage image((points * scale).toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paintPage(painter, index);
    return image;
}

QByteArray ReportPreview::toPdf(QString* error) const {
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (!d->loaded)
        return fail(QStringLiteral("没有可导出的结项报告。"));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 720 dpi the scale below is 10, and the page size in points matches the layout scaled
        // by paintPage.
        writer.setResolution(720);
        writer.setPageSize(QPageSize(pageSizePoints(), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QCoreApplication::applicationName());
        writer.setTitle(QStringLiteral("结项报告"));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("PDF文件无法生成。"));
        const qreal scale = writer.resolution() / 72.0;
        for (int i = 0; i < pageCount(); ++i) {
            // Each page after the first needs a new PDF page first.
            if (i > 0 && !writer.newPage())
                return fail(QStringLiteral("PDF文件无法生成。"));
            painter.save();
            painter.scale(scale, scale);
            paintPage(painter, i);
            painter.restore();
        }
        painter.end();
    }
    // Output that does not start with the PDF header counts as a failure, even when painting
    // reported none.
    if (!bytes.startsWith("%PDF-"))
        return fail(QStringLiteral("PDF文件无法生成。"));
    return bytes;
}

QString ReportPreview::writePdf(const QString& path) const {
    QString why;
    const QByteArray pdf = toPdf(&why);
    if (pdf.isEmpty())
        return why;
    // An empty PDF returns toPdf's error. Otherwise the result is what store::writeAndReadBack
    // returns for the path.
    return store::writeAndReadBack(path, pdf);
}

} // namespace report
