#pragma once

// Our own small engine for Word documents in WordprocessingML (the Office Open XML format of
// Word 2007 and later), standing in for Word automation. It edits the document part
// directly; nothing else in the program touches the XML of a Word document.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace report {

class WordDocument {
public:
    WordDocument();
    ~WordDocument();
    WordDocument(const WordDocument&) = delete;
    WordDocument& operator=(const WordDocument&) = delete;

    // Reads the document at path into memory; the file itself is only changed by save().
    // False, with errorString() set, when the file is missing or not WordprocessingML.
    bool open(const QString& path);
    bool openBytes(const QByteArray& zip);
    bool isOpen() const;
    QString errorString() const; // in the user's words
    // The system's or library's own words for the failure, for error.log only.
    QString technicalError() const;

    // Names of the legacy text form fields (w:ffData/w:name), in document order.
    QStringList formFieldNames() const;
    // Sets the result of the first text form field with that name. Line breaks become
    // w:br, tabs w:tab, other control characters are dropped; an empty text gives Word's
    // empty result. Bookmarks inside the old result are kept, still paired. False when
    // the document has no such field or its result cannot be rewritten.
    bool setFormFieldResult(const QString& name, const QString& text);
    // The field's result as text (paragraph ends and breaks as "\n"); "" for Word's empty
    // result; nothing when there is no such field.
    std::optional<QString> formFieldResult(const QString& name) const;

    bool hasBookmark(const QString& name) const;
    // The text between the bookmark's start and end; nothing without such a bookmark.
    std::optional<QString> bookmarkText(const QString& name) const;

    // Grey shading of form fields on screen (the w:doNotShadeFormData setting). False when
    // the document has no settings part.
    bool setFormFieldShading(bool shaded);

    // Replaces this document's closing section with source's. A closing section runs from
    // the start of the paragraph (or table) holding the bookmark to the end of the body;
    // this document's final section properties stay. Images and links in the copied part
    // come along, and so do its styles, except where this document has a style of the same
    // name, which is used instead; comment and note references, whose parts do not come
    // along, are dropped. False, changing nothing, when either document lacks the bookmark.
    bool replaceClosingSection(const WordDocument& source, const QString& bookmark);

    // The package as it stands now.
    QByteArray toBytes(QString* error = nullptr) const;
    // Writes the package to path through a temporary file renamed over it, so the file is
    // either the old one or the new one. Returns "" or a description of the failure.
    QString save(const QString& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
