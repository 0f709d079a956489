// The privacy notice under Regulation (EU) 2016/679 that a dealer may choose, read back with
// poppler: one page, the dealer as data controller, the rights of articles 15 to 22, the
// complaint to the supervisory authority, the marketing consent apart, the form's own header
// and signature block; a dealer who did not choose it keeps the earlier form.
#include "../printing/PdfReadBack.h"
#include "TestClock.h"
#include "TestDatabases.h"
#include "core/clients/PrivacyConsent.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/SessionState.h"
#include "storage/OpenTable.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace PdfReadBack;

class PrivacyNoticeTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_archive;
    TestClock m_clock{QDateTime(QDate(2026, 3, 9), QTime(12, 0))};
    RecordingViewer m_viewer;
    QVariant m_client;

    // Builds a fresh SQLite dealer database for each case, writes a header row and one client, and
    // stores that client's key for printed(). The notice argument goes into PrivacyGDPR: 1 selects
    // the regulation-based notice, and a null variant stands for a header written before that
    // column was filled.
    void openSession(const QVariant& notice)
    {
        const DbConnection db = TestDatabases::freshDealer(DbBackend::Sqlite);
        Session().Connection = db;
        const QList<std::pair<const char16_t*, QVariant>> header{{u"Intesta", QStringLiteral("AUTO ROSSI SRL")},
                                                                 {u"Titol", QStringLiteral("Mario Rossi")},
                                                                 {u"Indiriz", QStringLiteral("Via Roma 1")},
                                                                 {u"Cap", QStringLiteral("00184")},
                                                                 {u"Citta", QStringLiteral("ROMA")},
                                                                 {u"Prov", QStringLiteral("RM")},
                                                                 {u"Tel", QStringLiteral("06 1234567")},
                                                                 {u"Piva", QStringLiteral("12345678903")},
                                                                 {u"Sito", QStringLiteral("info@autorossi.it")},
                                                                 {u"Mail", QStringLiteral("www.autorossi.it")},
                                                                 {u"Privacy", QStringLiteral("Anna Verdi")},
                                                                 {u"PrivacyGDPR", notice}};
        DbRecordset rs;
        OpenTable(rs, db, QStringLiteral("intesta"));
        rs.AddNew();
        for (const auto& [column, value] : header)
            rs.Fields(column).setValue(value);
        rs.Update();
        OpenTable(rs, db, QStringLiteral("CLIENTI"));
        rs.AddNew();
        // The key is read from the new row between AddNew and Update, because printing later looks
        // the client up by this value.
        m_client = rs.Fields(u"ID_RIGA").Value();
        rs.Fields(u"Cognome").setValue(QStringLiteral("BIANCHI"));
        rs.Fields(u"Nome").setValue(QStringLiteral("LUCA"));
        rs.Update();
    }

    // Returns the text lines of the single PDF that the viewer was asked to open. It returns an
    // empty list when printing reports anything other than Printed, or when the number of opened
    // files is not exactly one. In that case each later contains check fails and prints what was
    // read.
    QStringList printed()
    {
        // Cleared first, so a file from an earlier print cannot be counted.
        m_viewer.opened.clear();
        if (PrintPrivacyConsent(m_client) != PrivacyOutcome::Printed || m_viewer.opened.size() != 1)
            return {};
        QStringList texts;
        for (const Line& line : ReadLines(m_viewer.opened.first()))
            texts << line.text;
        return texts;
    }

private slots:
    // The default locale is set once for all cases, so locale-formatted text matches the Italian
    // strings the tests expect.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void init()
    {
        // Each case gets its own empty archive directory. The previous one is deleted when the
        // pointer is replaced.
        m_archive = std::make_unique<QTemporaryDir>();
        SessionState& s = Session();
        // Resets the whole session, including the connection from an earlier case, before setting
        // the archive path and base font.
        s = SessionState();
        s.ArchivePath = m_archive->path() + u'/';
        s.BaseFontName = QStringLiteral("Times New Roman");
        s.BaseFontSize = 8;
        // The viewer records the paths of the PDFs it is asked to open, which printed() and the
        // coordinate checks read back. cleanup removes it again.
        Seam<PdfViewer>::install(&m_viewer);
    }

    void cleanup()
    {
        Seam<PdfViewer>::install(nullptr);
        // Printing state is reset as well, so nothing from one print carries over into the next
        // case.
        Printing() = PrintState{};
    }

    void notice()
    {
        openSession(qint16(1));
        const QStringList lines = printed();
        const QString pdf = m_viewer.opened.value(0);
        QCOMPARE(ReadInfo(pdf).value(QStringLiteral("Pages")), QStringLiteral("1"));
        for (const QString& expected : {
                 QStringLiteral("AUTO ROSSI SRL"),
                 QStringLiteral("Partita Iva: 12345678903"),
                 QStringLiteral("INFORMATIVA SUL TRATTAMENTO DEI DATI PERSONALI E CONSENSO"),
                 QStringLiteral("Titolare del trattamento è AUTO ROSSI SRL, Via Roma 1, 00184 ROMA RM, partita IVA "
                                "12345678903."),
                 QStringLiteral("8. DIRITTI DELL'INTERESSATO (ARTT. 15-22 GDPR)"),
                 QStringLiteral("9. RECLAMO"),
                 QStringLiteral("6. CONSERVAZIONE"),
                 QStringLiteral("Data: 09/03/2026"),
                 QStringLiteral("BIANCHI LUCA"),
                 QStringLiteral("Timbro e firma dell'interessato"),
             })
            QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral("\n--\n") + lines.join(u'\n')));
        // The lines are joined with spaces, so a phrase that the layout wraps over two lines can
        // still be found.
        const QString all = lines.join(u' ');
        for (const char* expected : {"Regolamento (UE) 2016/679", "D.Lgs. 101/2018", "(art. 15)", "(art. 22)",
                                     "Garante per la protezione dei dati personali", "Referente privacy: Anna Verdi",
                                     "e-mail info@autorossi.it", "[ ] ACCONSENTO", "[ ] NON ACCONSENTO"})
            QVERIFY2(all.contains(QString::fromUtf8(expected)), expected);
        // The old law number must be absent, which shows the earlier form's text is not mixed into
        // the new notice.
        QVERIFY(!all.contains(QStringLiteral("675/96")));

        // Inside the paper, and clear of the signature block.
        QStringList outside;
        // Any word that crosses the page limits is collected and named in the failure message.
        for (const Word& w : ReadWords(pdf))
            if (w.xMin < 0.5 || w.xMax > 20.5 || w.yMax > 29.2)
                outside << w.text;
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u' ')));
        const std::optional<Word> last = FindWord(ReadWords(pdf), QStringLiteral("ACCONSENTO"));
        QVERIFY(last);
        // The word must end at least 0.3 above the point where SheetY places the signature block,
        // so it cannot overlap the signature area.
        QVERIFY2(last->yMax < SheetY(26.25) - 0.3, qPrintable(QString::number(last->yMax)));
    }

    // Not chosen (a header stored before the choice existed): the form of earlier versions.
    void earlierForm()
    {
        openSession(QVariant());
        const QStringList lines = printed();
        QVERIFY(lines.contains(
            QStringLiteral("INFORMATIVA PER IL TRATTAMENTO DEI SOLI DATI PERSONALI COMUNI E RELATIVO CONSENSO")));
        // Nothing from the regulation-based notice may appear, so the two forms cannot mix.
        QVERIFY(!lines.join(u' ').contains(QStringLiteral("2016/679")));
    }
};

QTEST_MAIN(PrivacyNoticeTest)
#include "tst_privacynotice.moc"
