/*
 * Reads XML from files or memory into a pugixml tree and writes it back in the encoding its
 * declaration names. Loading reads the whole file into memory from pugixml's own allocator. When
 * the declaration names another encoding, codec transcodes the bytes to UTF-8, and pugixml parses
 * that last buffer in place and owns it; trees nested past kMaxDepth are refused. Saving
 * serialises the tree as raw UTF-8, drops characters and references XML 1.0 cannot hold, encodes
 * the text with codec and hands it to writeFileAtomically. The remaining methods convert QString
 * to UTF-8 for pugixml and turn its null or false results into XmlError.
 */
#include "XmlDocument.h"

#include "Codec.h"
#include "SafeFile.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <utility>

namespace store {

XmlError::XmlError(const QString& description)
    : std::runtime_error(description.toUtf8().toStdString()) {}

namespace {

// Declarations, processing instructions and comments are kept as nodes, so declaredEncoding can
// find the declaration and saving writes them back.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments;
// Raw output adds no indentation or line breaks to text, and pugixml adds no declaration of its
// own, so only a declaration node in the tree is written.
constexpr unsigned kFormatFlags = pugi::format_raw | pugi::format_no_declaration;

std::string utf8(const QString& s) {
    return s.toUtf8().toStdString();
}

// The encoding named in the declaration at the start of raw file bytes, or "" when there
// is none. Only ASCII-compatible encodings reach here.
QString sniffEncoding(QByteArrayView bytes) {
    // The bytes are read as Latin-1, one character per byte, enough for the declaration of an
    // ASCII-compatible file; a leading <?xml version="1.0" encoding="GB2312"?> captures GB2312.
    static const QRegularExpression decl(
        QStringLiteral(R"(^\s*<\?xml\s[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    const auto match =
        decl.match(QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 512))));
    return match.hasMatch() ? match.captured(1) : QString();
}

// The Char production of XML 1.0; other control characters, lone surrogate values, U+FFFE and
// U+FFFF fail it.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Characters XML 1.0 cannot hold would make the saved file unreadable; they are dropped.
QString dropNonXmlChars(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one encodes a code point from U+10000 up, which is
        // always allowed, so the pair is copied whole and both units are consumed.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        if (c.isSurrogate())
            continue;
        if (isXmlChar(c.unicode()))
            out.append(c);
    }
    return out;
}

struct StringWriter : pugi::xml_writer {
    std::string result;
    void write(const void* data, size_t size) override {
        result.append(static_cast<const char*>(data), size);
    }
};

// Iterative, so no document can exhaust the stack however deep it nests.
void collectText(const XmlNode& node, std::string& out) {
    // Starting the walk at node itself yields its first descendant, and it ends once nothing below
    // node follows, so text inside child elements is appended in document order.
    for (XmlNode c = nextInDocumentOrder(node, node); c; c = nextInDocumentOrder(c, node)) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
    }
}

// Memory from pugixml's allocator, so that a document can take it over and parse it in place.
class ParseBuffer {
public:
    ParseBuffer() = default;
    ParseBuffer(ParseBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    ParseBuffer& operator=(ParseBuffer&& other) noexcept {
        free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    ParseBuffer(const ParseBuffer&) = delete;
    ParseBuffer& operator=(const ParseBuffer&) = delete;
    ~ParseBuffer() { free(); }

    explicit operator bool() const { return data_ != nullptr; }
    char* data() const { return data_; }
    size_t size() const { return size_; }
    void setSize(size_t size) { size_ = size; }
    QByteArrayView view() const { return {data_, static_cast<qsizetype>(size_)}; }

    // Room for `capacity` bytes that start with the first `keep` (at most `capacity`) of the
    // old ones. False when out of memory, the old bytes then left as they were.
    bool reallocate(size_t capacity, size_t keep) {
        // Never zero bytes: that may give nullptr, which would read as failure.
        auto* fresh = static_cast<char*>(
            pugi::get_memory_allocation_function()(std::max<size_t>(capacity, 1)));
        if (!fresh)
            return false;
        // With keep 0, as on the first allocation, data_ may still be null and nothing is copied.
        if (keep > 0)
            std::memcpy(fresh, data_, keep);
        free();
        data_ = fresh;
        size_ = keep;
        return true;
    }

    // Hands the memory over to pugixml, which frees it.
    char* release() {
        size_ = 0;
        return std::exchange(data_, nullptr);
    }

private:
    void free() {
        if (data_)
            pugi::get_memory_deallocation_function()(data_);
        data_ = nullptr;
    }

    char* data_ = nullptr;
    size_t size_ = 0;
};

// The whole file, read straight into memory pugixml can own; a null buffer when unreadable.
ParseBuffer readWholeFile(QFile& file) {
    // Example: a 1000-byte file gets 1001 bytes; the read returns 1000, the buffer is not full,
    // the next read returns 0 and no second block is needed. A file that grew fills all 1001 and
    // the capacity doubles to 2002, keeping what was read.
    ParseBuffer bytes;
    // A byte more than the size, so that an unchanged file needs no second buffer.
    size_t capacity = static_cast<size_t>(std::max<qint64>(file.size(), 0)) + 1;
    if (!bytes.reallocate(capacity, 0))
        return {};
    for (;;) {
        if (bytes.size() == capacity) {
            capacity *= 2;
            if (!bytes.reallocate(capacity, bytes.size()))
                return {};
        }
        const qint64 n =
            file.read(bytes.data() + bytes.size(), static_cast<qint64>(capacity - bytes.size()));
        if (n < 0)
            return {};
        if (n == 0)
            return bytes;
        bytes.setSize(bytes.size() + static_cast<size_t>(n));
    }
}

// Parses the document's bytes: those `owned` holds, else `bytes`. Every copy is dropped as soon
// as the next exists, and pugixml parses the last in place, since a large document's tree
// already takes several times its size.
bool parse(pugi::xml_document& doc, ParseBuffer owned, QByteArrayView bytes) {
    if (owned)
        bytes = owned.view();
    // A UTF-8, UTF-16LE or UTF-16BE byte order mark decides the encoding itself, so the
    // declaration is not consulted.
    const bool unicodeBom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                            bytes.startsWith("\xFE\xFF");
    const QString label = unicodeBom ? QString() : sniffEncoding(bytes);
    ParseBuffer text;
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    // Without a label, or with one codec::converterFor maps to "UTF-8", the bytes are parsed as
    // they stand.
    if (label.isEmpty() || codec::converterFor(label) == "UTF-8") {
        if (owned) {
            text = std::move(owned);
        } else {
            // Borrowed bytes are copied, because pugixml frees the buffer it parses in place and
            // it must come from pugixml's allocator; empty bytes still get a one-byte block.
            if (!text.reallocate(static_cast<size_t>(bytes.size()), 0))
                return false;
            std::copy(bytes.begin(), bytes.end(), text.data());
            text.setSize(static_cast<size_t>(bytes.size()));
        }
        // encoding_auto lets pugixml read the byte order mark and convert UTF-16 itself.
        if (unicodeBom)
            encoding = pugi::encoding_auto;
    } else {
        // The callback grows text to the capacity asked for, keeping the bytes used so far, and
        // returns null when memory runs out; a negative size counts as failure.
        const qsizetype size =
            codec::decodeToUtf8(bytes, label, [&text](size_t capacity, size_t used) {
                return text.reallocate(capacity, used) ? text.data() : nullptr;
            });
        owned = ParseBuffer(); // before the tree grows
        if (size < 0)
            return false;
        text.setSize(static_cast<size_t>(size));
    }
    const size_t size = text.size();
    // pugixml owns the buffer from here whatever the outcome. Success also needs a root element
    // and no node deeper than kMaxDepth; callers reset the document otherwise.
    return doc.load_buffer_inplace_own(text.release(), size, kParseFlags, encoding) &&
           doc.document_element() && !nestingExceeds(doc, XmlDocument::kMaxDepth);
}

} // namespace

// Resetting first makes every early return leave an empty document; the file is closed before
// parsing so it is not held open while the tree is built.
void XmlDocument::load(const QString& path) {
    doc_.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    ParseBuffer bytes = readWholeFile(file);
    file.close();
    // A buffer that parsed but failed the root or depth test leaves a tree behind, so the document
    // is reset again.
    if (!bytes || !parse(doc_, std::move(bytes), {}))
        doc_.reset();
}

// reset(doc_) copies the whole tree into the new document, so later changes to one do not reach
// the other.
std::unique_ptr<XmlDocument> XmlDocument::clone() const {
    auto copy = std::make_unique<XmlDocument>();
    copy->doc_.reset(doc_);
    return copy;
}

bool XmlDocument::loadBytes(const QByteArray& bytes) {
    doc_.reset();
    if (parse(doc_, ParseBuffer(), bytes))
        return true;
    doc_.reset();
    return false;
}

// Takes the first child if any, otherwise the next sibling of n or of its nearest ancestor that
// has one, never climbing past root. Example: R holding A (which holds B) and C yields R, A, B, C,
// then null.
XmlNode nextInDocumentOrder(XmlNode n, const XmlNode& root) {
    if (n.first_child())
        return n.first_child();
    while (n && n != root) {
        if (n.next_sibling())
            return n.next_sibling();
        n = n.parent();
    }
    return {};
}

// depth is how many levels the current node lies below root. Example with limit 1: R holds A holds
// B; A is at depth 1, B at 2, which exceeds 1, so the walk returns true.
bool nestingExceeds(const XmlNode& root, int limit) {
    int depth = 0;
    XmlNode n = root;
    for (;;) {
        if (n.first_child()) {
            n = n.first_child();
            if (++depth > limit)
                return true;
            continue;
        }
        while (n != root && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n == root)
            return false;
        n = n.next_sibling();
    }
}

QString XmlDocument::xml() const {
    if (isEmpty())
        return {};
    StringWriter writer;
    doc_.save(writer, "", kFormatFlags, pugi::encoding_utf8);
    QString out = dropNonXmlChars(QString::fromStdString(writer.result));
    // The writer turns control characters into references such as "&#01;", which no XML
    // reader accepts either.
    static const QRegularExpression reference(QStringLiteral("&#(\\d{1,2});"));
    qsizetype from = 0;
    for (auto m = reference.match(out, from); m.hasMatch(); m = reference.match(out, from)) {
        // A reference to an allowed character, such as 9 for a tab, stays and the search continues
        // after it; one to 1 is removed and the search resumes where the following text now
        // begins.
        if (isXmlChar(static_cast<char32_t>(m.captured(1).toInt()))) {
            from = m.capturedEnd();
        } else {
            out.remove(m.capturedStart(), m.capturedLength());
            from = m.capturedStart();
        }
    }
    return out;
}

QString XmlDocument::declaredEncoding() const {
    for (XmlNode n = doc_.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_declaration)
            return QString::fromUtf8(n.attribute("encoding").value());
    }
    return {};
}

// No declaration, or one without encoding, means UTF-8; an encoding codec::encode cannot produce
// raises XmlError before any file is touched.
QByteArray XmlDocument::encodedBytes() const {
    QString label = declaredEncoding();
    if (label.isEmpty())
        label = QStringLiteral("UTF-8");
    QByteArray bytes;
    if (!codec::encode(xml(), label, bytes))
        throw XmlError(QStringLiteral("不支持的文档编码：%1").arg(label));
    return bytes;
}

// If encodedBytes throws, nothing is written; a non-empty error text from writeFileAtomically
// becomes the XmlError.
void XmlDocument::save(const QString& path) const {
    const QString error = writeFileAtomically(path, encodedBytes());
    if (!error.isEmpty())
        throw XmlError(error);
}

// A null context is refused with XmlError rather than yielding nothing; pugixml's errors for a bad
// path are rethrown naming the path, and no match gives a null node.
XmlNode XmlDocument::selectSingleNode(const XmlNode& context, const QString& path) {
    if (!context)
        throw XmlError(QStringLiteral("节点不存在，无法查找 %1").arg(path));
    try {
        return context.select_node(utf8(path).c_str()).node();
    } catch (const pugi::xpath_exception& e) {
        throw XmlError(QStringLiteral("路径无效：%1（%2）").arg(path, QString::fromUtf8(e.what())));
    }
}

XmlNodeList XmlDocument::selectNodes(const XmlNode& context, const QString& path) {
    if (!context)
        throw XmlError(QStringLiteral("节点不存在，无法查找 %1").arg(path));
    try {
        return XmlNodeList(context.select_nodes(utf8(path).c_str()));
    } catch (const pugi::xpath_exception& e) {
        throw XmlError(QStringLiteral("路径无效：%1（%2）").arg(path, QString::fromUtf8(e.what())));
    }
}

XmlNode XmlDocument::appendElement(XmlNode parent, const QString& name) {
    XmlNode node = parent.append_child(utf8(name).c_str());
    if (!node)
        throw XmlError(QStringLiteral("无法在此处添加元素 %1").arg(name));
    return node;
}

XmlNode XmlDocument::appendChild(XmlNode parent, XmlNode node) {
    XmlNode moved = parent.append_move(node);
    if (!moved)
        throw XmlError(QStringLiteral("无法移动节点 %1").arg(XmlDocument::name(node)));
    return moved;
}

void XmlDocument::removeChild(XmlNode parent, XmlNode child) {
    if (!parent.remove_child(child))
        throw XmlError(QStringLiteral("无法删除节点 %1").arg(XmlDocument::name(child)));
}

void XmlDocument::removeAllChildren(XmlNode parent) {
    while (XmlNode last = parent.last_child())
        parent.remove_child(last);
}

void XmlDocument::prependProcessingInstruction(const QString& target, const QString& data) {
    // For "xml" the data is split into name="value" or name='value' pairs, each appended as an
    // attribute in order; captured(2) is null when the single-quoted form matched, e.g.
    // gb2312DeclarationData() gives version 1.0 and encoding GB2312.
    if (target == u"xml") {
        XmlNode decl = doc_.prepend_child(pugi::node_declaration);
        static const QRegularExpression pseudo(
            QStringLiteral(R"re(([A-Za-z_:][-A-Za-z0-9._:]*)\s*=\s*(?:"([^"]*)"|'([^']*)'))re"));
        auto it = pseudo.globalMatch(data);
        while (it.hasNext()) {
            const auto m = it.next();
            const QString value = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
            decl.append_attribute(utf8(m.captured(1)).c_str()) = utf8(value).c_str();
        }
        return;
    }
    XmlNode pi = doc_.prepend_child(pugi::node_pi);
    pi.set_name(utf8(target).c_str());
    pi.set_value(utf8(data).c_str());
}

void XmlDocument::setDeclaredEncoding(const QString& label) {
    XmlNode decl = doc_.first_child();
    if (decl.type() != pugi::node_declaration) {
        decl = doc_.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
    }
    pugi::xml_attribute encoding = decl.attribute("encoding");
    if (!encoding) {
        // The encoding pseudo-attribute follows the version and comes before standalone.
        const pugi::xml_attribute version = decl.attribute("version");
        encoding = version ? decl.insert_attribute_after("encoding", version)
                           : decl.prepend_attribute("encoding");
    }
    encoding.set_value(utf8(label).c_str());
}

bool XmlDocument::hasDeclaration() const {
    return doc_.first_child().type() == pugi::node_declaration;
}

// A text or CDATA node is read from its own value. Anything else, such as an element with several
// children, gets all its descendant text joined in document order; an element without children
// gives "".
QString XmlDocument::text(const XmlNode& node) {
    XmlNode single = node;
    // An element holding just its text needs no gathering copy.
    if (node.type() == pugi::node_element && node.first_child() &&
        node.first_child() == node.last_child())
        single = node.first_child();
    QString out;
    if (single.type() == pugi::node_pcdata || single.type() == pugi::node_cdata) {
        out = QString::fromUtf8(single.value());
    } else {
        std::string all;
        collectText(node, all);
        out = QString::fromUtf8(all.c_str());
    }
    // Made room for the UTF-8 length, three times a Chinese text's; kept texts add up.
    out.squeeze();
    return out;
}

void XmlDocument::setText(XmlNode node, const QString& text) {
    removeAllChildren(node);
    if (!text.isEmpty())
        node.append_child(pugi::node_pcdata).set_value(utf8(text).c_str());
}

// A missing attribute reads as "", the same as an empty one; hasAttribute tells them apart.
QString XmlDocument::attribute(const XmlNode& node, const QString& name) {
    return QString::fromUtf8(node.attribute(utf8(name).c_str()).value());
}

bool XmlDocument::hasAttribute(const XmlNode& node, const QString& name) {
    return !node.attribute(utf8(name).c_str()).empty();
}

void XmlDocument::setAttribute(XmlNode node, const QString& name, const QString& value) {
    const std::string n = utf8(name);
    // An existing attribute keeps its place and gets the new value; a new one goes last, and a
    // node that cannot hold attributes yields a null attribute and XmlError.
    pugi::xml_attribute a = node.attribute(n.c_str());
    if (!a)
        a = node.append_attribute(n.c_str());
    if (!a)
        throw XmlError(QStringLiteral("无法设置属性 %1").arg(name));
    a.set_value(utf8(value).c_str());
}

void XmlDocument::setAttribute(XmlNode node, const QString& name, long long value) {
    setAttribute(node, name, QString::number(value));
}

QString XmlDocument::name(const XmlNode& node) {
    return QString::fromUtf8(node.name());
}

} // namespace store
