/*
 * Opens a Word package, parses its main document part with pugixml, and lets callers read and fill
 * legacy text form fields, read bookmarked text, switch form-field shading in the settings part,
 * and replace everything from a bookmarked body element up to the closing section with the
 * matching content of another document. Impl holds the package, the parsed main part and the
 * namespace prefixes the document itself declares; Names turns those prefixes into qualified
 * element names, so lookups match whatever prefix the file chose. The form-field index is built
 * lazily and dropped whenever an edit can move or remove field characters. SectionCarrier brings
 * along the namespaces, styles, relationships, parts, content types and bookmark ids that copied
 * content needs, and writes the changed parts only when finish is called. The main part is
 * serialized only in toBytes, into a copy of the package.
 */
#include "WordDocument.h"

#include "store/XmlDocument.h"

#include "Package.h"
#include "store/ErrorLog.h"
#include "store/FileError.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QFile>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace report {
namespace {

using Node = pugi::xml_node;

// The first URI is the transitional and the second the strict form of the same namespace, so a
// document in either form is recognized.
constexpr const char* kMainNamespaces[] = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main"};
constexpr const char* kRelationshipNamespaces[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};
// Its Ignorable attribute lists prefixes a reader may skip; mergeNamespaces extends that list when
// foreign content is copied in.
constexpr const char* kCompatibilityNamespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
// Written as the default namespace when an empty relationships part has to be created from
// nothing.
constexpr const char* kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// Whitespace-only text is kept when it is all an element holds: <w:t> </w:t> is a blank.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
// Raw output adds no indentation, so whitespace inside text nodes is written exactly as held. No
// declaration is generated; one appears only when the tree holds a declaration node, as the main
// part does after ensureUtf8Declaration. Control characters that XML cannot carry are skipped.
constexpr unsigned kFormatFlags =
    pugi::format_raw | pugi::format_no_declaration | pugi::format_skip_control_chars;

// Word writes an empty text form field result as five en spaces.
const QString kEmptyResult = QString(5, QChar(0x2002));

// Everything after the first colon, or the whole name: "w:body" gives "body", and "body" stays
// "body".
std::string_view localName(const char* name) {
    const std::string_view s(name);
    const size_t colon = s.find(':');
    return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// Empty when the name has no colon, so an unprefixed name and the default namespace both give "".
std::string_view prefixOf(const char* name) {
    const std::string_view s(name);
    const size_t colon = s.find(':');
    return colon == std::string_view::npos ? std::string_view() : s.substr(0, colon);
}

// Exact byte comparison against each URI; no case folding or trailing-slash normalization.
template <size_t N> bool isOneOf(const char* value, const char* const (&uris)[N]) {
    return std::any_of(std::begin(uris), std::end(uris),
                       [&](const char* u) { return std::strcmp(value, u) == 0; });
}

// The prefix the element binds to one of the URIs ("" for the default namespace), or the
// fallback when it binds none.
template <size_t N>
std::string prefixFor(const Node& element, const char* const (&uris)[N], const char* fallback) {
    // Only this element's own declarations are examined, not its ancestors'. The first matching
    // declaration in attribute order wins, and "xmlns" bound to the URI yields the empty prefix.
    for (const pugi::xml_attribute a : element.attributes()) {
        const std::string_view name(a.name());
        if (!isOneOf(a.value(), uris))
            continue;
        if (name == "xmlns")
            return {};
        if (name.substr(0, 6) == "xmlns:")
            return std::string(name.substr(6));
    }
    return fallback;
}

// An empty prefix stands for the default namespace, so the local name is used bare.
std::string qualified(const std::string& prefix, const char* local) {
    return prefix.empty() ? std::string(local) : prefix + ':' + local;
}

// The element names of the main namespace under the document's own prefix.
struct Names {
    // Every qualified name is built once here, so the tree walks below can compare node names by
    // plain string equality instead of splitting prefixes each time.
    explicit Names(const std::string& w = "w")
        : prefix(w), body(qualified(w, "body")), p(qualified(w, "p")), pPr(qualified(w, "pPr")),
          r(qualified(w, "r")), rPr(qualified(w, "rPr")), t(qualified(w, "t")),
          tab(qualified(w, "tab")), br(qualified(w, "br")), cr(qualified(w, "cr")),
          fldChar(qualified(w, "fldChar")), fldCharType(qualified(w, "fldCharType")),
          ffData(qualified(w, "ffData")), name(qualified(w, "name")), val(qualified(w, "val")),
          instrText(qualified(w, "instrText")), bookmarkStart(qualified(w, "bookmarkStart")),
          bookmarkEnd(qualified(w, "bookmarkEnd")), id(qualified(w, "id")),
          sectPr(qualified(w, "sectPr")), doNotShadeFormData(qualified(w, "doNotShadeFormData")) {}
    std::string prefix, body, p, pPr, r, rPr, t, tab, br, cr, fldChar, fldCharType, ffData, name,
        val, instrText, bookmarkStart, bookmarkEnd, id, sectPr, doNotShadeFormData;
};

// Compares the whole qualified name, so an element that uses a different prefix for the same
// namespace does not match.
bool is(const Node& node, const std::string& name) {
    return node.type() == pugi::node_element && name == node.name();
}

Node nextInOrder(Node n, const Node& root) {
    return store::nextInDocumentOrder(n, root);
}

// The search includes n itself and returns a null node when no ancestor has that name.
Node ancestorNamed(Node n, const std::string& name) {
    for (; n; n = n.parent())
        if (is(n, name))
            return n;
    return {};
}

// Elements that mark a point of a range (bookmarks, comments, permissions) and must survive
// when the content around them is replaced. Starts go before the new text, ends after it.
enum class Marker { None, Start, End };
// Classified by local name alone, so markers are recognized whatever prefix they use.
Marker markerKind(const Node& n) {
    if (n.type() != pugi::node_element)
        return Marker::None;
    const std::string_view local = localName(n.name());
    if (local == "bookmarkStart" || local == "commentRangeStart" || local == "permStart" ||
        local == "moveFromRangeStart" || local == "moveToRangeStart")
        return Marker::Start;
    if (local == "bookmarkEnd" || local == "commentRangeEnd" || local == "permEnd" ||
        local == "moveFromRangeEnd" || local == "moveToRangeEnd")
        return Marker::End;
    return Marker::None;
}

// Leading whitespace is trimmed and case is ignored, so " formtext " matches; other field codes
// such as FORMCHECKBOX do not, which keeps them out of the field index.
bool isFormText(const std::string& instruction) {
    return QString::fromStdString(instruction)
        .trimmed()
        .startsWith(u"FORMTEXT", Qt::CaseInsensitive);
}

// The Char production of XML 1.0: tab, newline, carriage return and the ranges that exclude
// surrogates, U+FFFE and U+FFFF.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Collects pugixml's output into one std::string, which serialize hands on as a QByteArray.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Always written as UTF-8 with the flags above, whatever encoding the part was read in.
QByteArray serialize(const pugi::xml_document& doc) {
    StringWriter w;
    doc.save(w, "", kFormatFlags, pugi::encoding_utf8);
    return QByteArray::fromStdString(w.out);
}

// A report taken from a package is outside input; what nests deeper than the limit is no
// document the program works on (removing a subtree would recurse over its depth).
bool parse(pugi::xml_document& doc, const QByteArray& bytes) {
    // Fails on a parse error, on a document with no root element, and on one nesting deeper than
    // the limit.
    return doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kParseFlags,
                           pugi::encoding_auto) &&
           doc.document_element() && !store::nestingExceeds(doc, store::XmlDocument::kMaxDepth);
}

// The part is written back in UTF-8 whatever it was read in.
void ensureUtf8Declaration(pugi::xml_document& doc) {
    // A missing declaration is created complete; an existing one keeps its version and standalone
    // and only has its encoding replaced.
    Node decl = doc.first_child();
    if (decl.type() != pugi::node_declaration) {
        decl = doc.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        decl.append_attribute("standalone") = "yes";
        return;
    }
    pugi::xml_attribute enc = decl.attribute("encoding");
    if (!enc) {
        const pugi::xml_attribute version = decl.attribute("version");
        // The encoding attribute goes right after version, because an XML declaration must start
        // with version.
        enc = version ? decl.insert_attribute_after("encoding", version)
                      : decl.prepend_attribute("encoding");
    }
    enc = "UTF-8";
}

// A relationships part: its Relationship elements by Id.
struct Relationships {
    // An empty document stands for an unreadable part until load replaces it.
    pugi::xml_document doc;
    // Set by add, so finish writes the part back only when something was actually appended.
    bool changed = false;

    // A missing or unparsable part becomes an empty Relationships root in the package namespace,
    // so lookups simply find nothing and add still has a root to append to.
    void load(const Package& pkg, const QString& partName) {
        const PackagePart* part = pkg.find(partName);
        if (!part || !parse(doc, part->bytes)) {
            doc.reset();
            Node root = doc.append_child("Relationships");
            root.append_attribute("xmlns") = kPackageRelationshipsNamespace;
        }
    }
    Node root() const { return doc.document_element(); }
    Node byId(const std::string& id) const {
        // Id matching is exact and case-sensitive; the first relationship with that Id wins.
        for (Node r : root().children())
            if (localName(r.name()) == "Relationship" && id == r.attribute("Id").value())
                return r;
        return {};
    }
    // Matches by the end of the Type URI, so the transitional and the strict relationship types,
    // which differ only in their leading part, are both found: ".../relationships/officeDocument"
    // ends with "/officeDocument".
    Node byTypeSuffix(std::string_view suffix) const {
        for (Node r : root().children()) {
            const std::string_view type(r.attribute("Type").value());
            if (localName(r.name()) == "Relationship" && type.size() >= suffix.size() &&
                type.substr(type.size() - suffix.size()) == suffix)
                return r;
        }
        return {};
    }
    // Tries rIdCarried1, rIdCarried2, ... and returns the first that no relationship uses yet;
    // each try scans the whole part.
    std::string freshId() const {
        for (int i = 1;; ++i) {
            const std::string id = "rIdCarried" + std::to_string(i);
            if (!byId(id))
                return id;
        }
    }
    // The new element takes the root's prefix, so a part written with prefixed names stays
    // consistent.
    Node add(const std::string& id, const char* type, const QString& target, bool external) {
        const std::string prefix(prefixOf(root().name()));
        Node r = root().append_child(qualified(prefix, "Relationship").c_str());
        r.append_attribute("Id") = id.c_str();
        r.append_attribute("Type") = type;
        r.append_attribute("Target") = target.toStdString().c_str();
        if (external)
            r.append_attribute("TargetMode") = "External";
        changed = true;
        return r;
    }
};

// The target of part `to` as written in the relationships of part `from`.
QString relativeTarget(const QString& from, const QString& to) {
    // Relative when `to` lies under the folder of `from` (compared case-insensitively), otherwise
    // absolute. From "word/document.xml": "word/media/a.png" becomes "media/a.png", and
    // "customXml/item1.xml" becomes "/customXml/item1.xml".
    const qsizetype slash = from.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : from.left(slash + 1);
    if (to.startsWith(folder, Qt::CaseInsensitive))
        return to.mid(folder.size());
    return u'/' + to;
}

} // namespace

struct WordDocument::Impl {
    // begin, separate and end are the field's fldChar elements; separate is null when the field
    // was saved without a result.
    struct Field {
        std::string name;
        Node begin, separate, end;
        // Used to put fields back into begin order after they were collected in end order.
        size_t order = 0; // position of the begin among all field begins
    };
    class SectionCarrier;

    Package pkg;
    // Taken from the package relationships, falling back to word/document.xml.
    QString mainPart;
    pugi::xml_document doc;
    std::string w, rel; // the prefixes of the main and the relationships namespace
    Names n;
    QString error;
    // Empty when the failure has no lower-level message; technicalError then falls back to error.
    QString technical; // the library's or system's own words, for error.log
    bool open = false;

    // Built on demand by const accessors, hence mutable; pointers into it stay valid only until
    // the next rebuild.
    mutable std::vector<Field> fields;
    // Maps a field name to the index of its first occurrence; later fields sharing that name are
    // listed but cannot be addressed by name.
    mutable std::unordered_map<std::string, size_t> firstField;
    mutable bool fieldsValid = false;

    Node root() const { return doc.document_element(); }
    Node body() const { return root().child(n.body.c_str()); }

    // State is reset first, so a failure at any later step leaves the document reported as not
    // open.
    bool load(const QByteArray& zip) {
        open = false;
        fieldsValid = false;
        technical.clear();
        QString why;
        auto read = Package::fromZip(zip, &why);
        if (!read) {
            error = QStringLiteral("文件已损坏，或不是本软件能读取的 Word 文档");
            technical = why;
            return false;
        }
        pkg = std::move(*read);
        Relationships top;
        top.load(pkg, QStringLiteral("_rels/.rels"));
        // The main part is found through the package relationships; a package without that
        // relationship is still tried at the usual location.
        const Node office = top.byTypeSuffix("/officeDocument");
        mainPart = office ? resolvePartName(QString(),
                                            QString::fromUtf8(office.attribute("Target").value()))
                          : QStringLiteral("word/document.xml");
        const PackagePart* part = pkg.find(mainPart);
        if (!part) {
            error = QStringLiteral("文档中没有正文部件 %1").arg(mainPart);
            return false;
        }
        // Takes the name as the found part records it, so later writes to the package use that
        // spelling.
        mainPart = part->name;
        if (!parse(doc, part->bytes)) {
            error = QStringLiteral("文档正文无法读取");
            return false;
        }
        // The prefixes come from the root's own declarations; "w" and "r" are assumed when the
        // root declares neither namespace.
        w = prefixFor(root(), kMainNamespaces, "w");
        rel = prefixFor(root(), kRelationshipNamespaces, "r");
        n = Names(w);
        // Checked after Names is rebuilt, because body() looks up the body under the document's
        // own prefix.
        if (localName(root().name()) != "document" || !body()) {
            error = QStringLiteral("文档正文不是 WordprocessingML");
            return false;
        }
        ensureUtf8Declaration(doc);
        open = true;
        error.clear();
        return true;
    }

    // Fields nest, so each begin is matched with its end through a stack.
    void indexFields() const {
        // The cached index is reused until an edit clears fieldsValid.
        if (fieldsValid)
            return;
        fields.clear();
        firstField.clear();
        struct Frame {
            Node begin, separate;
            std::string name, instr;
            size_t order = 0;
        };
        std::vector<Frame> stack;
        size_t begins = 0;
        const Node top = root();
        // A single pre-order walk. instrText is gathered only for the innermost open field and
        // only before its separator; only the first separator of a field is kept. An end with no
        // open field is ignored, and begins still open at the end of the document produce no
        // field.
        for (Node x = top; x; x = nextInOrder(x, top)) {
            if (is(x, n.fldChar)) {
                const std::string_view type(x.attribute(n.fldCharType.c_str()).value());
                if (type == "begin") {
                    Frame f;
                    f.begin = x;
                    f.order = begins++;
                    // The name comes from ffData/name/@val inside the begin fldChar; it is empty
                    // when that is absent, and such fields are dropped when they end.
                    f.name = x.child(n.ffData.c_str())
                                 .child(n.name.c_str())
                                 .attribute(n.val.c_str())
                                 .value();
                    stack.push_back(std::move(f));
                } else if (type == "separate") {
                    if (!stack.empty() && !stack.back().separate)
                        stack.back().separate = x;
                } else if (type == "end" && !stack.empty()) {
                    Frame f = std::move(stack.back());
                    stack.pop_back();
                    // Unnamed fields and fields whose code is not FORMTEXT are popped but not
                    // listed.
                    if (f.name.empty() || !isFormText(f.instr))
                        continue;
                    fields.push_back({f.name, f.begin, f.separate, x, f.order});
                }
            } else if (is(x, n.instrText) && !stack.empty() && !stack.back().separate) {
                stack.back().instr += x.child_value();
            }
        }
        // Ends close inner fields first; names are wanted in the order fields start.
        std::sort(fields.begin(), fields.end(),
                  [](const Field& a, const Field& b) { return a.order < b.order; });
        // emplace leaves an existing key alone, so a duplicate name keeps the index of its first
        // field.
        for (size_t i = 0; i < fields.size(); ++i)
            firstField.emplace(fields[i].name, i);
        fieldsValid = true;
    }

    // Null for an unknown name; the pointer is into the cached vector and is invalidated when
    // indexFields rebuilds it.
    Field* field(const QString& name) const {
        indexFields();
        const auto it = firstField.find(name.toStdString());
        return it == firstField.end() ? nullptr : &fields[it->second];
    }

    // The run becomes a sibling of `where`, before or after it, and gets a copy of the given run
    // properties so the formatting carries over.
    Node newRun(Node parent, Node where, bool before, const Node& rPr) {
        Node run = before ? parent.insert_child_before(n.r.c_str(), where)
                          : parent.insert_child_after(n.r.c_str(), where);
        if (rPr)
            run.append_copy(rPr);
        return run;
    }

    // Leaves x the last child of its run, moving what follows it into a new run.
    void isolateAtEnd(Node x) {
        Node run = x.parent();
        if (!x.next_sibling())
            return;
        Node rest = newRun(run.parent(), run, false, run.child(n.rPr.c_str()));
        while (Node s = x.next_sibling())
            rest.append_move(s);
    }

    // Leaves x the first content of its run, moving what precedes it into a new run.
    void isolateAtStart(Node x) {
        // rPr is left in place and copied instead, so both runs keep the same formatting; nothing
        // happens when x is already first after rPr.
        Node run = x.parent();
        std::vector<Node> before;
        for (Node s = run.first_child(); s && s != x; s = s.next_sibling())
            if (!is(s, n.rPr))
                before.push_back(s);
        if (before.empty())
            return;
        Node head = newRun(run.parent(), run, true, run.child(n.rPr.c_str()));
        for (Node s : before)
            head.append_move(s);
    }

    // The largest subtrees lying wholly between a and b, in document order.
    static std::vector<Node> between(const Node& a, const Node& b) {
        std::vector<Node> ancestorsOfA;
        for (Node x = a; x; x = x.parent())
            ancestorsOfA.push_back(x);
        Node lca;
        for (Node x = b; x && !lca; x = x.parent())
            if (std::find(ancestorsOfA.begin(), ancestorsOfA.end(), x) != ancestorsOfA.end())
                lca = x;
        std::vector<Node> out;
        Node childA = a;
        for (; childA.parent() != lca; childA = childA.parent())
            for (Node s = childA.next_sibling(); s; s = s.next_sibling())
                out.push_back(s);
        std::vector<std::vector<Node>> rightLevels;
        Node childB = b;
        for (; childB.parent() != lca; childB = childB.parent()) {
            std::vector<Node> level;
            for (Node s = childB.parent().first_child(); s != childB; s = s.next_sibling())
                level.push_back(s);
            rightLevels.push_back(std::move(level));
        }
        for (Node s = childA.next_sibling(); s && s != childB; s = s.next_sibling())
            out.push_back(s);
        for (auto it = rightLevels.rbegin(); it != rightLevels.rend(); ++it)
            out.insert(out.end(), it->begin(), it->end());
        return out;
    }

    // Carriage returns and CRLF become one newline, paired surrogates are kept, and unpaired
    // surrogates and other characters XML cannot carry are dropped. The text is then split so
    // "a\r\nb\tc" becomes t"a", br, t"b", tab, t"c".
    void appendText(Node run, const QString& raw) {
        QString text;
        text.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            if (c.isHighSurrogate() && i + 1 < raw.size() && raw.at(i + 1).isLowSurrogate()) {
                text.append(c).append(raw.at(++i));
            } else if (c == u'\r') {
                text.append(u'\n');
                if (i + 1 < raw.size() && raw.at(i + 1) == u'\n')
                    ++i;
            } else if (c == u'\n' || c == u'\t' ||
                       (!c.isSurrogate() && isXmlChar(c.unicode()) && c.unicode() >= 0x20)) {
                text.append(c);
            }
        }
        if (text.isEmpty())
            text = kEmptyResult;
        QString chunk;
        const auto flush = [&] {
            if (chunk.isEmpty())
                return;
            Node t = run.append_child(n.t.c_str());
            // Keeps leading and trailing spaces, which Word would otherwise trim.
            t.append_attribute("xml:space") = "preserve";
            t.text().set(chunk.toUtf8().constData());
            chunk.clear();
        };
        for (const QChar c : std::as_const(text)) {
            if (c == u'\n' || c == u'\t') {
                flush();
                run.append_child(c == u'\n' ? n.br.c_str() : n.tab.c_str());
            } else {
                chunk.append(c);
            }
        }
        flush();
    }

    // Fails without changes when the end is not inside a run. Fields whose separator and end lie
    // in paragraphs with different parents, such as different table cells, are refused as well; by
    // then a separator may already have been created.
    bool setResult(Field& f, const QString& text) {
        Node e = f.end;
        if (!is(e.parent(), n.r))
            return false;
        if (!f.separate) {
            // A field saved without a result gets a place for one.
            isolateAtStart(e);
            Node run = newRun(e.parent().parent(), e.parent(), true, Node());
            f.separate = run.append_child(n.fldChar.c_str());
            f.separate.append_attribute(n.fldCharType.c_str()) = "separate";
        }
        Node s = f.separate;
        if (!is(s.parent(), n.r))
            return false;
        const Node pS = ancestorNamed(s, n.p);
        const Node pE = ancestorNamed(e, n.p);
        // Same paragraph, or two paragraphs under the same parent; only then can the content
        // between be replaced and the two paragraphs joined.
        if (!pS || !pE || (pS != pE && pS.parent() != pE.parent()))
            return false;

        // Isolating the separator at the end and the end at the start of their runs means the runs
        // strictly between them hold exactly the old result.
        isolateAtEnd(s);
        isolateAtStart(e);
        const Node runS = s.parent();
        const Node runE = e.parent();
        const std::vector<Node> old = between(runS, runE);

        Node rPr;
        bool nestedFields = false;
        std::vector<Node> starts, ends;
        for (const Node& top : old) {
            for (Node x = top; x; x = nextInOrder(x, top)) {
                // The first run properties found in the old result format the new text; without
                // any, the separator's run formatting is used.
                if (!rPr && is(x, n.r))
                    rPr = x.child(n.rPr.c_str());
                // A nested field in the old result is removed with it, so the field index has to
                // be rebuilt.
                nestedFields = nestedFields || is(x, n.fldChar);
                const Marker kind = markerKind(x);
                if (kind == Marker::Start)
                    starts.push_back(x);
                else if (kind == Marker::End)
                    ends.push_back(x);
            }
        }
        if (!rPr)
            rPr = runS.child(n.rPr.c_str());

        Node parent = runS.parent();
        Node result = newRun(parent, runS, false, rPr);
        appendText(result, text);
        // Range starts go before the new run and ends after it, each group in its original order,
        // so bookmarks and comments still enclose the result.
        for (const Node& m : starts)
            parent.insert_move_before(m, result);
        Node last = result;
        for (const Node& m : ends)
            last = parent.insert_move_after(m, last);
        // Markers that were themselves top-level entries of old have already been moved, so only
        // the remaining nodes are removed.
        for (const Node& x : old)
            if (markerKind(x) == Marker::None)
                x.parent().remove_child(x);

        // When the result spanned paragraphs, what remains of the end paragraph is joined to the
        // start paragraph; its paragraph properties are discarded, so the start paragraph's
        // formatting applies.
        if (pS != pE) {
            Node merged = pS;
            for (Node c = pE.first_child(); c;) {
                const Node next = c.next_sibling();
                if (!is(c, n.pPr))
                    merged.append_move(c);
                c = next;
            }
            pE.parent().remove_child(pE);
        }
        // Otherwise the index stays valid: the begin, separate and end nodes of every field are
        // the same nodes.
        if (nestedFields)
            fieldsValid = false;
        return true;
    }

    // Text as Word shows it between two points: paragraph ends and breaks as "\n".
    QString textBetween(const Node& from, const Node& to) const {
        QString out;
        const Node top = root();
        for (Node x = nextInOrder(from, top); x && x != to; x = nextInOrder(x, top)) {
            if (x.type() != pugi::node_element)
                continue;
            const bool inRun = is(x.parent(), n.r);
            if (is(x, n.t) && inRun)
                out += QString::fromUtf8(x.child_value());
            else if (is(x, n.tab) && inRun)
                out += u'\t';
            else if (((is(x, n.br) || is(x, n.cr)) && inRun) || is(x, n.p))
                out += u'\n';
        }
        return out;
    }

    // The first start with that exact, case-sensitive name in document order, or a null node.
    Node bookmarkStart(const QString& name) const {
        const std::string wanted = name.toStdString();
        const Node top = root();
        for (Node x = top; x; x = nextInOrder(x, top))
            if (is(x, n.bookmarkStart) && wanted == x.attribute(n.name.c_str()).value())
                return x;
        return {};
    }

    // The first end after the start with the same id; null when there is none, which bookmarkText
    // reports as empty text.
    Node bookmarkEnd(const Node& start) const {
        const std::string_view id(start.attribute(n.id.c_str()).value());
        const Node top = root();
        for (Node x = nextInOrder(start, top); x; x = nextInOrder(x, top))
            if (is(x, n.bookmarkEnd) && id == x.attribute(n.id.c_str()).value())
                return x;
        return {};
    }

    // The body-level element that contains x, or null for a null node or one outside the body.
    Node bodyChild(Node x) const {
        const Node b = body();
        while (x && x.parent() != b)
            x = x.parent();
        return x;
    }

    // Skips trailing whitespace and comment nodes; the properties of the last section are the last
    // element of the body when present.
    Node finalSectPr() const {
        Node last = body().last_child();
        while (last && last.type() != pugi::node_element)
            last = last.previous_sibling();
        return is(last, n.sectPr) ? last : Node();
    }

    // The part the main part relates to by that relationship type ("/settings", "/styles").
    QString relatedPart(std::string_view typeSuffix, const QString& fallback) const {
        Relationships rels;
        rels.load(pkg, relationshipsPartName(mainPart));
        const Node r = rels.byTypeSuffix(typeSuffix);
        return r ? resolvePartName(mainPart, QString::fromUtf8(r.attribute("Target").value()))
                 : fallback;
    }
    QString settingsPart() const {
        return relatedPart("/settings", QStringLiteral("word/settings.xml"));
    }
};

// Copies what a closing section taken from another document refers to: namespace
// declarations, relationships with their parts, fresh bookmark ids.
class WordDocument::Impl::SectionCarrier {
public:
    // Built after the target section was removed, so largestBookmarkId counts only the bookmarks
    // that remain. Namespaces are merged before any copy is fixed, so every prefix the copied
    // content uses is declared on the target root.
    SectionCarrier(Impl& to, const Impl& from) : to_(to), from_(from) {
        toRels_.load(to_.pkg, relationshipsPartName(to_.mainPart));
        fromRels_.load(from_.pkg, relationshipsPartName(from_.mainPart));
        loadTypes(toTypes_, to_.pkg);
        loadTypes(fromTypes_, from_.pkg);
        nextBookmarkId_ = largestBookmarkId() + 1;
        mergeNamespaces();
        toStylesPart_ = to_.relatedPart("/styles", QStringLiteral("word/styles.xml"));
        loadPart(toStyles_, to_.pkg, toStylesPart_);
        loadPart(fromStyles_, from_.pkg,
                 from_.relatedPart("/styles", QStringLiteral("word/styles.xml")));
    }

    // Copied elements are renamed to the target's prefixes. Comment, footnote and endnote
    // references are dropped, because their parts are not carried. Bookmarks get new ids, styles
    // are mapped, and relationship attributes are carried or removed when their target cannot be
    // carried.
    void fix(Node top) {
        std::vector<Node> drop;
        for (Node x = top; x; x = nextInOrder(x, top)) {
            if (x.type() != pugi::node_element)
                continue;
            renamePrefix(x);
            const std::string_view local = localName(x.name());
            if (local == "commentRangeStart" || local == "commentRangeEnd" ||
                local == "commentReference" || local == "footnoteReference" ||
                local == "endnoteReference") {
                // Removal is put off until the walk is over, because removing a node would break
                // nextInOrder from it.
                drop.push_back(x);
                continue;
            }
            if (local == "bookmarkStart" || local == "bookmarkEnd")
                renumberBookmark(x);
            if (local == "pStyle" || local == "rStyle" || local == "tblStyle") {
                pugi::xml_attribute val = x.attribute(to_.n.val.c_str());
                if (val)
                    val = carryStyle(val.value()).c_str();
            }
            for (pugi::xml_attribute a = x.first_attribute(); a;) {
                const pugi::xml_attribute next = a.next_attribute();
                // Checked after renamePrefix, so relationship attributes already carry the
                // target's prefix here.
                if (prefixOf(a.name()) == to_.rel && !to_.rel.empty()) {
                    const std::string carried = carryRelationship(a.value());
                    if (carried.empty())
                        x.remove_attribute(a);
                    else
                        a = carried.c_str();
                }
                a = next;
            }
        }
        for (Node x : drop)
            x.parent().remove_child(x);
    }

    // Must come after every fix call. Only parts that changed are written; parts copied by
    // carryPart were stored in the package as they were carried.
    void finish() {
        if (stylesChanged_)
            to_.pkg.set(toStylesPart_, serialize(toStyles_));
        if (toRels_.changed)
            to_.pkg.set(relationshipsPartName(to_.mainPart), serialize(toRels_.doc));
        if (typesChanged_)
            to_.pkg.set(QStringLiteral("[Content_Types].xml"), serialize(toTypes_));
    }

private:
    // An unreadable part leaves an empty document; callers test document_element() before using
    // it.
    static void loadPart(pugi::xml_document& doc, const Package& pkg, const QString& name) {
        const PackagePart* part = pkg.find(name);
        if (!part || !parse(doc, part->bytes))
            doc.reset();
    }
    static void loadTypes(pugi::xml_document& doc, const Package& pkg) {
        loadPart(doc, pkg, QStringLiteral("[Content_Types].xml"));
    }

    // The style of the source document a carried paragraph, run or table names, as a style
    // of this document: the one of the same type and name when there is one (another word
    // processor saving the report renames the ids but keeps the names), else a copy of it.
    std::string carryStyle(const std::string& fromId) {
        // Results are cached per source id, so a style used many times is carried once.
        if (const auto it = styleIds_.find(fromId); it != styleIds_.end())
            return it->second;
        // Storing the id before recursing makes a basedOn or next chain that loops back return at
        // once instead of recursing without end.
        styleIds_[fromId] = fromId; // also ends a cycle of basedOn
        Node toRoot = toStyles_.document_element();
        const Node fromRoot = fromStyles_.document_element();
        if (!toRoot || !fromRoot)
            return fromId;
        const Names fromNames(prefixFor(fromRoot, kMainNamespaces, "w"));
        const Names toNames(prefixFor(toRoot, kMainNamespaces, "w"));
        const Node source = styleById(fromRoot, fromNames, fromId);
        if (!source)
            return fromId; // a dangling reference stays one
        const std::string type = attributeOf(source, fromNames, "type");
        const QString name = styleName(source, fromNames);
        for (Node s : toRoot.children()) {
            if (localName(s.name()) != "style" || attributeOf(s, toNames, "type") != type)
                continue;
            // Example: source style "Heading1" named "heading 1" maps to a target paragraph style
            // named "Heading 1" whatever its id, since names are compared case-insensitively
            // within the same type.
            if (!name.isEmpty() && styleName(s, toNames).compare(name, Qt::CaseInsensitive) == 0)
                return styleIds_[fromId] = attributeOf(s, toNames, "styleId");
        }
        std::string id = fromId;
        // Without a match the copy keeps the source id if it is free, otherwise
        // "Heading1Carried1", "Heading1Carried2" and so on.
        for (int i = 1; styleById(toRoot, toNames, id); ++i)
            id = fromId + "Carried" + std::to_string(i);
        styleIds_[fromId] = id;
        Node copy = toRoot.append_copy(source);
        stylesChanged_ = true;
        std::vector<Node> numbering;
        for (Node x = copy; x; x = nextInOrder(x, copy)) {
            if (x.type() != pugi::node_element)
                continue;
            std::string renamed;
            // Element and attribute prefixes of the source styles part are rewritten to the target
            // styles part's prefix.
            if (rename(x.name(), fromNames.prefix, toNames.prefix, renamed))
                x.set_name(renamed.c_str());
            for (pugi::xml_attribute a : x.attributes())
                if (prefixOf(a.name()) == fromNames.prefix &&
                    rename(a.name(), fromNames.prefix, toNames.prefix, renamed))
                    a.set_name(renamed.c_str());
            // Lists live in the numbering part, which does not come along.
            if (localName(x.name()) == "numPr")
                numbering.push_back(x);
        }
        for (Node x : numbering)
            x.parent().remove_child(x);
        // The source style was found by this attribute, so the renamed attribute exists and can
        // take the new id.
        copy.attribute(qualified(toNames.prefix, "styleId").c_str()) = id.c_str();
        // basedOn, next and link name other styles, which are carried in turn so the copy's
        // references resolve in the target.
        for (Node link : copy.children()) {
            const std::string_view local = localName(link.name());
            if (local != "basedOn" && local != "next" && local != "link")
                continue;
            pugi::xml_attribute val = link.attribute(toNames.val.c_str());
            if (val)
                val = carryStyle(val.value()).c_str();
        }
        return id;
    }

    // Empty when the attribute is absent, so a missing type matches only other styles without one.
    static std::string attributeOf(const Node& style, const Names& names, const char* local) {
        return style.attribute(qualified(names.prefix, local).c_str()).value();
    }
    static QString styleName(const Node& style, const Names& names) {
        return QString::fromUtf8(style.child(qualified(names.prefix, "name").c_str())
                                     .attribute(names.val.c_str())
                                     .value());
    }
    static Node styleById(const Node& root, const Names& names, const std::string& id) {
        for (Node s : root.children())
            if (localName(s.name()) == "style" && attributeOf(s, names, "styleId") == id)
                return s;
        return {};
    }

    // Starts and ends both count; as_int gives 0 for a missing or non-numeric id.
    int largestBookmarkId() const {
        int largest = 0;
        const Node top = to_.root();
        for (Node x = top; x; x = nextInOrder(x, top))
            if (is(x, to_.n.bookmarkStart) || is(x, to_.n.bookmarkEnd))
                largest = std::max(largest, x.attribute(to_.n.id.c_str()).as_int());
        return largest;
    }

    // Declarations the copied content may use, and the markup-compatibility list.
    void mergeNamespaces() {
        Node toRoot = to_.root();
        const Node fromRoot = from_.root();
        for (const pugi::xml_attribute a : fromRoot.attributes()) {
            const std::string_view name(a.name());
            if (name.substr(0, 6) == "xmlns:" && !toRoot.attribute(a.name()))
                toRoot.append_attribute(a.name()) = a.value();
        }
        const char* const mc[] = {kCompatibilityNamespace};
        const std::string fromMc = prefixFor(fromRoot, mc, "");
        const std::string toMc = prefixFor(toRoot, mc, "");
        if (fromMc.empty() || toMc.empty())
            return;
        // The Ignorable lists are joined as a union that keeps the target's order and appends new
        // prefixes, only when both roots declare the markup-compatibility namespace.
        const QStringList extra =
            QString::fromUtf8(fromRoot.attribute(qualified(fromMc, "Ignorable").c_str()).value())
                .split(u' ', Qt::SkipEmptyParts);
        pugi::xml_attribute ignorable = toRoot.attribute(qualified(toMc, "Ignorable").c_str());
        QStringList have = QString::fromUtf8(ignorable.value()).split(u' ', Qt::SkipEmptyParts);
        for (const QString& p : extra)
            if (!have.contains(p))
                have.append(p);
        if (have.isEmpty())
            return;
        if (!ignorable)
            ignorable = toRoot.append_attribute(qualified(toMc, "Ignorable").c_str());
        ignorable = have.join(u' ').toStdString().c_str();
    }

    // rename("w:p", "w", "x") gives "x:p", and rename("p", "", "w") gives "w:p"; it returns false
    // when the prefixes are equal or the name does not carry the `from` prefix.
    static bool rename(std::string_view name, const std::string& from, const std::string& to,
                       std::string& out) {
        if (from == to)
            return false;
        const std::string_view prefix = prefixOf(name.data());
        const bool hasColon = name.find(':') != std::string_view::npos;
        if ((from.empty() && hasColon) || (!from.empty() && prefix != from))
            return false;
        out = qualified(to, std::string(localName(name.data())).c_str());
        return true;
    }

    // Attributes are renamed by the main or the relationships prefix; namespace declarations and
    // unprefixed attributes are left alone.
    void renamePrefix(Node x) const {
        std::string renamed;
        if (rename(x.name(), from_.w, to_.w, renamed))
            x.set_name(renamed.c_str());
        for (pugi::xml_attribute a : x.attributes()) {
            const std::string_view name(a.name());
            if (name.substr(0, 5) == "xmlns" || prefixOf(a.name()).empty())
                continue;
            if (rename(name, from_.w, to_.w, renamed) || rename(name, from_.rel, to_.rel, renamed))
                a.set_name(renamed.c_str());
        }
    }

    // A start and its end share an old id, so both get the same new id. With 7 as the largest
    // target id, source ids 0 and 3 become 8 and 9 in the order they are met.
    void renumberBookmark(Node x) {
        pugi::xml_attribute id = x.attribute(to_.n.id.c_str());
        if (!id)
            return;
        const std::string old = id.value();
        auto it = bookmarkIds_.find(old);
        if (it == bookmarkIds_.end())
            it = bookmarkIds_.emplace(old, nextBookmarkId_++).first;
        id = it->second;
    }

    // An id not found in the source relationships gives an empty string, and fix then removes the
    // attribute. External targets are kept as written; internal ones are copied with their part
    // and made relative to the target's main part.
    std::string carryRelationship(const std::string& fromId) {
        if (const auto it = ids_.find(fromId); it != ids_.end())
            return it->second;
        const Node r = fromRels_.byId(fromId);
        if (!r)
            return {};
        const QString target = QString::fromUtf8(r.attribute("Target").value());
        const bool external = std::string_view(r.attribute("TargetMode").value()) == "External";
        QString newTarget = target;
        if (!external) {
            const QString part = carryPart(resolvePartName(from_.mainPart, target));
            if (part.isEmpty())
                return {};
            newTarget = relativeTarget(to_.mainPart, part);
        }
        const std::string id = toRels_.freshId();
        toRels_.add(id, r.attribute("Type").value(), newTarget, external);
        ids_[fromId] = id;
        return id;
    }

    // Copies a part, and what it refers to in turn, under a name free in the target.
    QString carryPart(const QString& fromPart) {
        if (const auto it = parts_.find(fromPart); it != parts_.end())
            return it->second;
        const PackagePart* source = from_.pkg.find(fromPart);
        if (!source)
            return {};
        QString name = fromPart;
        const qsizetype dot = name.lastIndexOf(u'.');
        const qsizetype slash = name.lastIndexOf(u'/');
        const QString stem = dot > slash ? name.left(dot) : name;
        const QString ext = dot > slash ? name.mid(dot) : QString();
        for (int i = 1; to_.pkg.contains(name); ++i)
            name = stem + QStringLiteral("_%1").arg(i) + ext;
        parts_[fromPart] = name;
        to_.pkg.set(name, source->bytes);
        carryContentType(fromPart, name, ext);

        // The copy's relationships part is rewritten with targets pointing at the carried copies;
        // targets that cannot be carried keep their old value.
        const PackagePart* rels = from_.pkg.find(relationshipsPartName(fromPart));
        pugi::xml_document relsDoc;
        if (rels && parse(relsDoc, rels->bytes)) {
            for (Node r : relsDoc.document_element().children()) {
                if (std::string_view(r.attribute("TargetMode").value()) == "External")
                    continue;
                const QString child = carryPart(
                    resolvePartName(fromPart, QString::fromUtf8(r.attribute("Target").value())));
                if (!child.isEmpty())
                    r.attribute("Target") = relativeTarget(name, child).toStdString().c_str();
            }
            to_.pkg.set(relationshipsPartName(name), serialize(relsDoc));
        }
        return name;
    }

    // An Override for the exact source part is copied under the new name. Otherwise a Default for
    // the extension is copied, unless the target already has one; it is prepended so Defaults stay
    // ahead of Overrides.
    void carryContentType(const QString& fromPart, const QString& toPart, const QString& ext) {
        if (!fromTypes_.document_element() || !toTypes_.document_element())
            return;
        Node toRoot = toTypes_.document_element();
        const std::string prefix(prefixOf(toRoot.name()));
        for (Node o : fromTypes_.document_element().children()) {
            const QString partName = QString::fromUtf8(o.attribute("PartName").value());
            if (localName(o.name()) == "Override" &&
                partName.compare(u'/' + fromPart, Qt::CaseInsensitive) == 0) {
                Node added = toRoot.append_child(qualified(prefix, "Override").c_str());
                added.append_attribute("PartName") = ('/' + toPart.toStdString()).c_str();
                added.append_attribute("ContentType") = o.attribute("ContentType").value();
                typesChanged_ = true;
                return;
            }
        }
        const QString extension = ext.mid(1);
        const auto hasDefault = [&](const Node& root) -> Node {
            for (Node d : root.children())
                if (localName(d.name()) == "Default" &&
                    extension.compare(QString::fromUtf8(d.attribute("Extension").value()),
                                      Qt::CaseInsensitive) == 0)
                    return d;
            return {};
        };
        if (hasDefault(toRoot))
            return;
        if (const Node d = hasDefault(fromTypes_.document_element())) {
            toRoot.prepend_copy(d);
            typesChanged_ = true;
        }
    }

    Impl& to_;
    const Impl& from_;
    Relationships toRels_, fromRels_;
    pugi::xml_document toTypes_, fromTypes_;
    bool typesChanged_ = false;
    QString toStylesPart_;
    pugi::xml_document toStyles_, fromStyles_;
    bool stylesChanged_ = false;
    std::map<std::string, std::string> styleIds_;
    int nextBookmarkId_ = 1;
    std::map<std::string, int> bookmarkIds_;
    std::map<std::string, std::string> ids_;
    std::map<QString, QString> parts_;
};

WordDocument::WordDocument() : d(std::make_unique<Impl>()) {}
WordDocument::~WordDocument() = default;

// A file that cannot be opened records both the system message and a message for the user;
// otherwise the bytes go through the same path as openBytes.
bool WordDocument::open(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        d->open = false;
        d->technical = file.errorString();
        d->error = QStringLiteral("无法打开文件 %1：%2")
                       .arg(QDir::toNativeSeparators(path),
                            store::fileFailureCause(file, store::FileAccess::Read));
        return false;
    }
    return openBytes(file.readAll());
}

bool WordDocument::openBytes(const QByteArray& zip) {
    return d->load(zip);
}

bool WordDocument::isOpen() const {
    return d->open;
}

QString WordDocument::errorString() const {
    return d->error;
}

// Falls back to the user-facing message when no lower-level cause was recorded.
QString WordDocument::technicalError() const {
    return d->technical.isEmpty() ? d->error : d->technical;
}

// In the order the fields begin, duplicates included; empty when no document is open.
QStringList WordDocument::formFieldNames() const {
    QStringList names;
    if (!d->open)
        return names;
    d->indexFields();
    for (const auto& f : d->fields)
        names.append(QString::fromStdString(f.name));
    return names;
}

// Only the first field with that name is set. False when no document is open, the name is unknown,
// or setResult refuses the field's layout.
bool WordDocument::setFormFieldResult(const QString& name, const QString& text) {
    if (!d->open)
        return false;
    Impl::Field* f = d->field(name);
    return f && d->setResult(*f, text);
}

// No value for a closed document or an unknown name; an empty string for a field without a
// separator, or whose result is Word's five en spaces.
std::optional<QString> WordDocument::formFieldResult(const QString& name) const {
    if (!d->open)
        return std::nullopt;
    const Impl::Field* f = d->field(name);
    if (!f)
        return std::nullopt;
    if (!f->separate)
        return QString();
    const QString text = d->textBetween(f->separate, f->end);
    return text == kEmptyResult ? QString() : text;
}

bool WordDocument::hasBookmark(const QString& name) const {
    return d->open && d->bookmarkStart(name);
}

// No value when the bookmark is missing; empty text when it has no matching end.
std::optional<QString> WordDocument::bookmarkText(const QString& name) const {
    if (!d->open)
        return std::nullopt;
    const Node start = d->bookmarkStart(name);
    if (!start)
        return std::nullopt;
    const Node end = d->bookmarkEnd(start);
    return end ? d->textBetween(start, end) : QString();
}

// False when the settings part is missing or unreadable; no settings part is created. On success
// the part is written back into the package at once.
bool WordDocument::setFormFieldShading(bool shaded) {
    if (!d->open)
        return false;
    const QString partName = d->settingsPart();
    const PackagePart* part = d->pkg.find(partName);
    pugi::xml_document settings;
    if (!part || !parse(settings, part->bytes))
        return false;
    Node root = settings.document_element();
    const Names sn(prefixFor(root, kMainNamespaces, "w"));
    Node flag = root.child(sn.doNotShadeFormData.c_str());
    // Shading is the default, so turning it on removes the flag. Turning it off on an existing
    // flag removes its val, since an on/off element without val means true.
    if (shaded) {
        if (flag)
            root.remove_child(flag);
    } else if (flag) {
        flag.remove_attribute(sn.val.c_str());
    } else {
        // The settings are a sequence in a fixed order; the flag goes before the first of
        // the elements that follow it.
        static const std::set<std::string_view> after = {"noPunctuationKerning",
                                                         "characterSpacingControl",
                                                         "printTwoOnOne",
                                                         "strictFirstAndLastChars",
                                                         "noLineBreaksAfter",
                                                         "noLineBreaksBefore",
                                                         "savePreviewPicture",
                                                         "doNotValidateAgainstSchema",
                                                         "saveInvalidXml",
                                                         "ignoreMixedContent",
                                                         "alwaysShowPlaceholderText",
                                                         "doNotDemarcateInvalidXml",
                                                         "saveXmlDataOnly",
                                                         "useXSLTWhenSaving",
                                                         "saveThroughXslt",
                                                         "showXMLTags",
                                                         "alwaysMergeEmptyNamespace",
                                                         "updateFields",
                                                         "hdrShapeDefaults",
                                                         "footnotePr",
                                                         "endnotePr",
                                                         "compat",
                                                         "docVars",
                                                         "rsids",
                                                         "mathPr",
                                                         "attachedSchema",
                                                         "themeFontLang",
                                                         "clrSchemeMapping",
                                                         "doNotIncludeSubdocsInStats",
                                                         "doNotAutoCompressPictures",
                                                         "forceUpgrade",
                                                         "captions",
                                                         "readModeInkLockDown",
                                                         "smartTagType",
                                                         "schemaLibrary",
                                                         "shapeDefaults",
                                                         "doNotEmbedSmartTags",
                                                         "decimalSymbol",
                                                         "listSeparator"};
        // Elements of other namespaces (w14:, w15:) are extensions, which come last.
        const std::string ownPrefix(prefixOf(sn.body.c_str()));
        // The first element that either belongs to another prefix or is one of the elements that
        // must follow the flag; with none, the flag is appended at the end.
        Node next;
        for (Node c = root.first_child(); c && !next; c = c.next_sibling()) {
            if (c.type() == pugi::node_element &&
                (prefixOf(c.name()) != ownPrefix || after.count(localName(c.name()))))
                next = c;
        }
        if (next)
            root.insert_child_before(sn.doNotShadeFormData.c_str(), next);
        else
            root.append_child(sn.doNotShadeFormData.c_str());
    }
    // Stored under the name the package records for the settings part.
    d->pkg.set(part->name, serialize(settings));
    return true;
}

// Our body-level element holding the bookmark and everything after it, up to but not including the
// final section properties, is removed. The source's elements from its bookmark up to its own
// final section properties are then copied in. False without changes when either document is
// closed or either bookmark is missing.
bool WordDocument::replaceClosingSection(const WordDocument& source, const QString& bookmark) {
    if (!d->open || !source.d->open)
        return false;
    const Node ours = d->bodyChild(d->bookmarkStart(bookmark));
    const Node theirs = source.d->bodyChild(source.d->bookmarkStart(bookmark));
    if (!ours || !theirs)
        return false;
    Node body = d->body();
    const Node keep = d->finalSectPr();
    const Node theirEnd = source.d->finalSectPr();
    // The loop stops at the kept section properties, so the final section's page settings survive.
    for (Node x = ours; x && x != keep;) {
        const Node next = x.next_sibling();
        body.remove_child(x);
        x = next;
    }
    Impl::SectionCarrier carrier(*d, *source.d);
    // Non-element nodes are skipped; each copy goes before our section properties, or at the end
    // of the body when there are none.
    for (Node x = theirs; x && x != theirEnd; x = x.next_sibling()) {
        if (x.type() != pugi::node_element)
            continue;
        const Node copy = keep ? body.insert_copy_before(x, keep) : body.append_copy(x);
        carrier.fix(copy);
    }
    carrier.finish();
    // Copied content may hold form fields, so the index has to be rebuilt.
    d->fieldsValid = false;
    return true;
}

// The main part is written into a copy of the package, so d->pkg still holds the bytes the
// document was opened with. *error is set even on success, when it holds the zip writer's message
// or is empty.
QByteArray WordDocument::toBytes(QString* error) const {
    QString why;
    QByteArray out;
    if (!d->open) {
        why = QStringLiteral("没有打开的文档");
    } else {
        Package pkg = d->pkg;
        pkg.set(d->mainPart, serialize(d->doc));
        out = pkg.toZip(&why);
    }
    if (error)
        *error = why;
    return out;
}

QString WordDocument::save(const QString& path) const {
    QString why;
    const QByteArray bytes = toBytes(&why);
    // Empty bytes mean building the package failed; the technical cause goes to the error log and
    // the caller gets a message naming the path.
    if (bytes.isEmpty()) {
        store::appendErrorLog(why, store::kErrFileAccess, QStringLiteral("WordDocument"),
                              QStringLiteral("save"));
        return QStringLiteral("无法写入文件 %1：无法生成 Word 文档。")
            .arg(QDir::toNativeSeparators(path));
    }
    return store::writeFileAtomically(path, bytes);
}

} // namespace report
