#include "ReportFixture.h"
#include "TestSupport.h"
#include "report/FieldMap.h"
#include "report/Package.h"
#include "report/ReportGenerator.h"
#include "report/WordDocument.h"
#include "store/ReportReader.h"

#include <QSet>

#include <memory>

#include <gtest/gtest.h>

// The map and the delivered templates must agree both ways: every form field the map writes
// for a full report exists in the template of its kind, and the template has no field the
// map never writes.
TEST(Templates, FormFieldsOfEachTemplateAreExactlyThoseTheMapWrites) {
    testing_support::TempProgramFolder folder;
    folder.write(QStringLiteral("init.ini"), report_fixture::codeTableFile());
    struct Kind {
        QString category;
        int expenditureRows;
        QString path;
    };
    for (const Kind& k :
         {Kind{report_fixture::kOrdinary, 13, report::ordinaryTemplatePath()},
          Kind{report::innovationFundCategory(), 9, report::innovationTemplatePath()}}) {
        SCOPED_TRACE(k.path.toStdString());
        auto stored = std::make_unique<store::XmlDocument>();
        ASSERT_TRUE(
            stored->loadBytes(report_fixture::fullReportFile(k.expenditureRows, k.category)));
        const store::Report data = store::ReportReader::read(std::move(stored));
        QSet<QString> written;
        for (const report::Assignment& a : report::bookmarkMap(data))
            written.insert(a.field);

        report::WordDocument doc;
        ASSERT_TRUE(doc.open(k.path)) << doc.errorString().toStdString();
        const QStringList names = doc.formFieldNames();
        const QSet<QString> inTemplate(names.begin(), names.end());
        EXPECT_EQ(inTemplate.size(), names.size()) << "a form field name occurs twice";

        QStringList missing = (written - inTemplate).values();
        QStringList unused = (inTemplate - written).values();
        missing.sort();
        unused.sort();
        EXPECT_EQ(missing, QStringList()) << "written by the map, missing from the template";
        EXPECT_EQ(unused, QStringList()) << "in the template, never written";

        EXPECT_TRUE(doc.hasBookmark(QStringLiteral("MODEL2009")));
        EXPECT_TRUE(doc.hasBookmark(QStringLiteral("ZGBMYJ")));
        // A carried-over closing section would hold stale values: it must have no fields.
        QString error;
        const auto pkg =
            report::Package::fromZip(folder.read(k.path.mid(folder.path().size() + 1)), &error);
        ASSERT_TRUE(pkg.has_value()) << error.toStdString();
        const QString xml =
            QString::fromUtf8(pkg->find(QStringLiteral("word/document.xml"))->bytes);
        EXPECT_GT(xml.indexOf(QStringLiteral("w:name=\"ZGBMYJ\"")),
                  xml.lastIndexOf(QStringLiteral("FORMTEXT")));
        EXPECT_TRUE(pkg->parts().front().name == QStringLiteral("[Content_Types].xml"));
        // Lines ended by a line break in justified cells are not stretched.
        EXPECT_TRUE(QString::fromUtf8(pkg->find(QStringLiteral("word/settings.xml"))->bytes)
                        .contains(QStringLiteral("<w:doNotExpandShiftReturn/>")));
    }
}
