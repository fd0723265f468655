#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include <pugixml.hpp>

#include <stdexcept>

namespace store {

// A failure of the document service. what() holds a UTF-8 description meant for the user.
class XmlError : public std::runtime_error {
public:
    explicit XmlError(const QString& description);
    QString description() const { return QString::fromUtf8(what()); }
};

using XmlNode = pugi::xml_node;

// Matches of a path, in document order.
class XmlNodeList {
public:
    XmlNodeList() = default;
    explicit XmlNodeList(pugi::xpath_node_set set) : set_(std::move(set)) {}
    int count() const { return static_cast<int>(set_.size()); }
    XmlNode item(int i) const { return set_[static_cast<size_t>(i)].node(); }

private:
    pugi::xpath_node_set set_;
};

// The in-memory XML document every part of the program works with: a thin layer over
// pugixml that adds the file encodings, the declaration handling and the safe save the
// report document needs.
class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Deeper nesting than any document of the program needs is refused at load, so nothing
    // that works on a loaded tree has to fear its depth.
    static constexpr int kMaxDepth = 256;

    // Replaces the content with the file's. A missing, unreadable or malformed file,
    // one nested deeper than kMaxDepth, or one in an unknown encoding, leaves the document
    // empty; nothing is raised.
    void load(const QString& path);
    // Same for bytes held in memory. Returns whether they parsed.
    bool loadBytes(const QByteArray& bytes);

    // Writes the whole document in the encoding of its declaration (UTF-8 without one),
    // replacing the file atomically. Throws XmlError with a description on failure; the
    // previous file is then left as it was.
    void save(const QString& path) const;

    // "" for an empty document; starts with "<?" exactly when the declaration comes first.
    QString xml() const;
    // The bytes save() would write.
    QByteArray encodedBytes() const;

    bool isEmpty() const { return !doc_.first_child(); }
    void clear() { doc_.reset(); }
    // A document of its own with the same content.
    std::unique_ptr<XmlDocument> clone() const;

    XmlNode documentElement() const { return doc_.document_element(); }
    XmlNode root() const { return doc_; }

    // Selection from the document; the path forms used are child steps, one attribute
    // test against a quoted literal, and a leading "//". Bad paths throw XmlError.
    XmlNode selectSingleNode(const QString& path) const { return selectSingleNode(doc_, path); }
    XmlNodeList selectNodes(const QString& path) const { return selectNodes(doc_, path); }
    static XmlNode selectSingleNode(const XmlNode& context, const QString& path);
    static XmlNodeList selectNodes(const XmlNode& context, const QString& path);

    // Creates an element and appends it as the last child of parent.
    static XmlNode appendElement(XmlNode parent, const QString& name);
    // Moves a node that is already in the tree to the end of parent's children.
    static XmlNode appendChild(XmlNode parent, XmlNode node);
    static void removeChild(XmlNode parent, XmlNode child);
    static void removeAllChildren(XmlNode parent);

    // Puts a processing instruction before everything else. Target "xml" makes the XML
    // declaration, whose data is read as its pseudo-attributes.
    void prependProcessingInstruction(const QString& target, const QString& data);
    bool hasDeclaration() const;
    // The encoding the declaration names, "" without one.
    QString declaredEncoding() const;
    // Makes the declaration name this encoding, adding a version 1.0 declaration if needed.
    void setDeclaredEncoding(const QString& label);

    static QString text(const XmlNode& node);
    static void setText(XmlNode node, const QString& text);
    static QString attribute(const XmlNode& node, const QString& name);
    static bool hasAttribute(const XmlNode& node, const QString& name);
    static void setAttribute(XmlNode node, const QString& name, const QString& value);
    static void setAttribute(XmlNode node, const QString& name, long long value);
    static QString name(const XmlNode& node);

private:
    pugi::xml_document doc_;
};

// The node after n in document order below root, descending first; null after the last.
// Walking with it needs no stack, however deep the document nests.
XmlNode nextInDocumentOrder(XmlNode n, const XmlNode& root);

// Whether any node lies more than limit levels below root. Walks without recursion.
bool nestingExceeds(const XmlNode& root, int limit);

// The declaration of the program's documents.
inline QString gb2312DeclarationData() {
    return QStringLiteral("version=\"1.0\" encoding=\"GB2312\"");
}

} // namespace store
