/*
 * Tests of a vehicle's photo window: its layout, how it loads and saves the FOTO rows, picking and
 * previewing pictures, uploading to a loopback HTTP server, how a status message fits the window,
 * and how the window is opened from the vehicle form. openSession builds a fresh dealer database
 * with two vehicles and points the session at it. addPhoto and stored write and read FOTO rows
 * directly, bypassing the window, and picture writes small image files into m_folder, which is
 * also the archive folder. The file dialog and the proxy come through seams: ScriptedDialog
 * answers while it exists, and NoProxy is installed for the whole run.
 */
#include "../shell/SessionFixture.h"
#include "LoopbackServer.h"
#include "core/photos/GetProxy.h"
#include "core/photos/PhotoRows.h"
#include "gui/photos/OpenFileDialog.h"
#include "gui/photos/PhotoManager.h"
#include "gui/ui/Theme.h"
#include "gui/vehicles/VehicleForm.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using Rows = QList<QStringList>; // photo (a null QString for Null), LINK

// Answers the open-file dialog with the queued paths ("" cancels) and keeps what it was asked.
class ScriptedDialog final : public OpenFileDialog {
public:
    // The constructor installs this object as the file-dialog seam and the destructor removes it,
    // so it answers only while it is in scope.
    ScriptedDialog() { Seam<OpenFileDialog>::install(this); }
    ~ScriptedDialog() override { Seam<OpenFileDialog>::install(nullptr); }
    Q_DISABLE_COPY_MOVE(ScriptedDialog)

    QString GetOpenFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter) override
    {
        // Each question is recorded as owner object name (empty without an owner), title, folder
        // and filter, in that order, so asked[i][0] through asked[i][3].
        asked << QStringList{owner ? owner->objectName() : QString(), title, folder, filter};
        // Answers are used first in, first out; once none are left, a null string comes back, just
        // as when the user cancels.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QStringList answers;
    QList<QStringList> asked;
};

// Reports no proxy server and ProxyEnable 0; initTestCase installs it for every test.
class NoProxy final : public ProxySource {
public:
    QString ProxyServer() const override { return {}; }
    qint32 ProxyEnable() const override { return 0; }
};

// Reads slots 1 to 8 as "path|link" lines; an empty window gives eight lines of "|".
QString slotsText(const PhotoManager& window)
{
    QStringList photos;
    for (size_t n = 1; n <= 8; ++n)
        photos << window.pathBoxes[n]->text() + u'|' + window.linkBoxes[n]->text();
    return photos.join(u'\n');
}

} // namespace

class PhotoManagerTest final : public QObject {
    Q_OBJECT

private:
    // Holds the archive folder and the picture files; it lives for the whole run.
    QTemporaryDir m_folder;
    DbServer m_server;
    QString m_name;
    DbConnection m_db;
    // The key (ID_CNT) of the first vehicle; it is set by openSession.
    qint64 m_vehicle = 0;
    NoProxy m_noProxy;

    // A dealer database with two vehicles; m_vehicle is the first in plate order.
    void openSession(DbBackend backend, const Rows& photos, const Rows& otherVehiclePhotos = {})
    {
        // The session is reset first, so nothing from an earlier test or data row remains.
        Fixture::resetSession();
        m_server = TestDatabases::server(backend);
        m_name = TestDatabases::createFresh(backend);
        m_db = connectTo(m_server, m_name);
        // Only the first vehicle has a description, which the window title shows after its plate.
        Fixture::addRow(m_server, m_name, QStringLiteral("VEICOLI"),
                        {{u"TARGA", QStringLiteral("ab123cd")}, {u"DESCRIZIONE", QStringLiteral("FIAT PANDA")}});
        Fixture::addRow(m_server, m_name, QStringLiteral("VEICOLI"), {{u"TARGA", QStringLiteral("zz999zz")}});
        SessionState& s = Session();
        s.Connection = m_db;
        s.ArchivePath = m_folder.path() + u'/';
        DbRecordset vehicles;
        // The recordset is sorted by TARGA and positioned on its first row, so m_vehicle is the
        // key of "ab123cd".
        OpenTable(vehicles, m_db, QStringLiteral("VEICOLI"), QStringLiteral("TARGA"));
        m_vehicle = vehicles.Fields(u"ID_CNT").Value().toLongLong();
        for (const QStringList& row : photos)
            addPhoto(m_vehicle, row);
        for (const QStringList& row : otherVehiclePhotos)
            addPhoto(m_vehicle + 1, row);
    }

    void addPhoto(qint64 vehicle, const QStringList& row)
    {
        // A null row[0] is stored as SQL NULL and anything else as text; LINK is stored as given.
        Fixture::addRow(
            m_server, m_name, QStringLiteral("FOTO"),
            {{u"ID_CNT", vehicle}, {u"photo", row[0].isNull() ? QVariant() : QVariant(row[0])}, {u"LINK", row[1]}});
    }

    // The FOTO rows of a vehicle as stored, in the order they were stored.
    Rows stored(qint64 vehicle)
    {
        DbRecordset rs;
        // Sorting by Schema::HiddenKeyColumn gives the order of insertion, whatever order the
        // server keeps the rows in.
        OpenTable(rs, connectTo(m_server, m_name), QStringLiteral("FOTO"),
                  QStringLiteral("SELECT * FROM FOTO WHERE ID_CNT = ? ORDER BY ") +
                      QLatin1String(Schema::HiddenKeyColumn),
                  {vehicle});
        Rows rows;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            rows << QStringList{rs.Fields(u"photo").Value().toString(), rs.Fields(u"LINK").Value().toString()};
        return rows;
    }

    // A small picture file; Qt writes no GIF, so that one is a 4 x 3 image written out.
    QString picture(const QString& name, const char* format)
    {
        const QString path = m_folder.filePath(name);
        bool written = false;
        // Qt cannot write GIF, so a fixed GIF byte sequence is written to the file directly.
        if (qstrcmp(format, "GIF") == 0) {
            QFile file(path);
            written =
                file.open(QIODevice::WriteOnly) &&
                file.write(QByteArray::fromHex(
                    "47494638396104000300f000000000ff00000021f90400000000002c0000000004000300000203848f56003b")) > 0;
        } else {
            // Any other format is a 32 x 24 blue image, saved by Qt in the named format.
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(Qt::blue);
            written = image.save(path, format);
        }
        // Every caller needs the file to exist, so a failed write stops the run at once.
        if (!written)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Shared by the _data functions: one row per available backend.
    static void backendRows()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "photos");
    }

private slots:
    void initTestCase()
    {
        // The theme is applied before any window is built, so the sizes checked below come from
        // it.
        Theme::apply();
        Seam<const ProxySource>::install(&m_noProxy);
    }
    void cleanupTestCase() { Seam<const ProxySource>::install(nullptr); }

    void emptyVehicle_data() { backendRows(); }
    void emptyVehicle()
    {
        QFETCH(DbBackend, backend);
        // The other vehicle has a photo, so an empty window shows that rows are loaded by vehicle.
        openSession(backend, {}, {{QStringLiteral("/altro.jpg"), QStringLiteral("upload/foto/2-001.jpg")}});
        PhotoManager window(m_vehicle);
        QCOMPARE(window.windowTitle(), QStringLiteral("VEICOLO: ab123cd FIAT PANDA"));
        QCOMPARE(window.size(), QSize(850, 370));
        QCOMPARE(window.previewPicture->size(), QSize(415, 345));
        QCOMPARE(window.statusLabel->text(), QStringLiteral("Pronto"));
        QCOMPARE(window.browseButtons[3]->objectName(), QStringLiteral("cmdBrowse(3)"));
        QCOMPARE(window.browseButtons[3]->text(), QStringLiteral("Seleziona"));
        QCOMPARE(window.uploadButtons[8]->text(), QStringLiteral("UPLOAD"));
        QCOMPARE(window.saveButton->text(), QStringLiteral("SALVA"));
        QCOMPARE(window.closeButton->text(), QStringLiteral("FINE"));
        QVERIFY(window.pathBoxes[1]->isVisibleTo(&window));
        // Path boxes are visible and link boxes are not, even though both hold text.
        QVERIFY(!window.linkBoxes[1]->isVisibleTo(&window));
        QCOMPARE(slotsText(window), QStringList(8, QStringLiteral("|")).join(u'\n'));
        // BrowseFolder starts at the session's archive path.
        QCOMPARE(window.BrowseFolder, Session().ArchivePath);
    }

    // The first eight rows with a path fill the photos in the server's order; "SALVA" then
    // stores just those, closed up in slot order, and leaves the other vehicle's rows alone.
    void loadAndSave_data() { backendRows(); }
    void loadAndSave()
    {
        QFETCH(DbBackend, backend);
        Rows rows;
        for (int i = 1; i <= 10; ++i)
            rows << QStringList{QStringLiteral("/foto/%1.jpg").arg(i), QStringLiteral("upload/foto/1-%1.jpg").arg(i)};
        rows[1][0] = QString(); // Null path: takes no slot
        rows[2][1] = QString(); // never uploaded
        const Rows other{{QStringLiteral("/altro.jpg"), QStringLiteral("upload/foto/2-001.jpg")}};
        openSession(backend, rows, other);
        RecordingSeam seam;
        {
            PhotoManager window(m_vehicle);
            QStringList expected;
            // Row 2 has a NULL path and takes no slot, so rows 1 and 3 to 9 fill the eight slots
            // and row 10 is left out. Slot 2 holds /foto/3.jpg with no link.
            for (int i : {1, 3, 4, 5, 6, 7, 8, 9})
                expected << QStringLiteral("/foto/%1.jpg|%2").arg(i).arg(i == 3 ? QString() : rows[i - 1][1]);
            QCOMPARE(slotsText(window), expected.join(u'\n'));

            // Slot 3 emptied, slot 5 given a new file by hand without a new upload.
            window.pathBoxes[3]->clear();
            window.pathBoxes[5]->setText(QStringLiteral("  /nuove/auto.jpg"));
            // A path of blanks only counts as empty and drops slot 8's row. Slot 5 keeps its
            // leading spaces and its old link 1-6.
            window.pathBoxes[8]->setText(QStringLiteral("   "));
            window.show();
            // After a successful save the window stays open and shows no message.
            QTest::mouseClick(window.saveButton, Qt::LeftButton);
            QVERIFY(window.isVisible());
        }
        // Emptied slots 3 and 8 store no row, and the rest close up in slot order: six rows. Slot
        // 2's row is stored with a null link.
        const Rows saved{{QStringLiteral("/foto/1.jpg"), QStringLiteral("upload/foto/1-1.jpg")},
                         {QStringLiteral("/foto/3.jpg"), QString()},
                         {QStringLiteral("/foto/5.jpg"), QStringLiteral("upload/foto/1-5.jpg")},
                         {QStringLiteral("  /nuove/auto.jpg"), QStringLiteral("upload/foto/1-6.jpg")},
                         {QStringLiteral("/foto/7.jpg"), QStringLiteral("upload/foto/1-7.jpg")},
                         {QStringLiteral("/foto/8.jpg"), QStringLiteral("upload/foto/1-8.jpg")}};
        QCOMPARE(stored(m_vehicle), saved);
        // The other vehicle's row is untouched by the save.
        QCOMPARE(stored(m_vehicle + 1), other);
        QVERIFY(seam.messages.isEmpty());

        // Reopened, the rows close up: slot 5's photo is now in slot 4, its link unchanged.
        PhotoManager again(m_vehicle);
        // Slot 3 was emptied, so the photo that was in slot 5 now loads into slot 4.
        QCOMPARE(again.pathBoxes[4]->text(), QStringLiteral("  /nuove/auto.jpg"));
        QCOMPARE(again.linkBoxes[4]->text(), QStringLiteral("upload/foto/1-6.jpg"));
        // Six stored rows fill slots 1 to 6, so slot 7 is empty.
        QCOMPARE(again.pathBoxes[7]->text(), QString());
    }

    // The photos come back in the order they were stored, whatever order the server keeps its
    // rows in: PostgreSQL puts a row it rewrote after the others.
    void photosInStoredOrder_data() { backendRows(); }
    // Three photos are saved for key 7 and the first is then rewritten. LoadPhotos must still
    // return it first, with its new link.
    void photosInStoredOrder()
    {
        QFETCH(DbBackend, backend);
        const DbConnection db = TestDatabases::freshDealer(backend);
        PhotoSlots photos;
        for (int i = 0; i < 3; ++i)
            photos[size_t(i)] = {QStringLiteral("/foto/%1.jpg").arg(i + 1), QString()};
        SavePhotos(db, 7, photos);
        db.exec(QStringLiteral("UPDATE FOTO SET LINK = ? WHERE photo = ?"),
                {QStringLiteral("upload/foto/7-001.jpg"), QStringLiteral("/foto/1.jpg")});
        const PhotoSlots loaded = LoadPhotos(db, 7);
        QCOMPARE(loaded[0].path, QStringLiteral("/foto/1.jpg"));
        QCOMPARE(loaded[0].link, QStringLiteral("upload/foto/7-001.jpg"));
        QCOMPARE(loaded[1].path, QStringLiteral("/foto/2.jpg"));
        QCOMPARE(loaded[2].path, QStringLiteral("/foto/3.jpg"));
    }

    // A failing "SALVA" leaves the stored rows as they were, tells the user, and keeps the
    // photos in the window.
    void saveFails_data() { backendRows(); }
    void saveFails()
    {
        QFETCH(DbBackend, backend);
        const Rows rows{{QStringLiteral("/foto/1.jpg"), QStringLiteral("upload/foto/1-001.jpg")},
                        {QStringLiteral("/foto/2.jpg"), QString()}};
        openSession(backend, rows);
        // PostgreSQL gets a CHECK constraint. SQLite's ALTER TABLE cannot add a constraint, so
        // there a trigger aborts the insert; either way a LINK of 'RIFIUTA' is rejected.
        m_db.exec(backend == DbBackend::Postgres
                      ? QStringLiteral("ALTER TABLE foto ADD CONSTRAINT rifiuta CHECK (link <> 'RIFIUTA')")
                      : QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON FOTO WHEN NEW.LINK = 'RIFIUTA' "
                                       "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END"));
        RecordingSeam seam;
        PhotoManager window(m_vehicle);
        // Slot 3 is the first free one after the two stored rows.
        window.pathBoxes[3]->setText(QStringLiteral("/foto/3.jpg"));
        window.linkBoxes[3]->setText(QStringLiteral("RIFIUTA"));
        window.show();
        QTest::mouseClick(window.saveButton, Qt::LeftButton);

        // Exactly one message must appear, starting with the fixed prefix that the failure text
        // follows.
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages[0].startsWith(QStringLiteral("LE FOTO NON SONO STATE SALVATE: ")),
                 qPrintable(seam.messages[0]));
        // The two original rows survive, so a failed save never leaves the vehicle's rows partly
        // rewritten.
        QCOMPARE(stored(m_vehicle), rows);
        // The window keeps the photo that could not be saved, so the user can try again.
        QCOMPARE(window.pathBoxes[3]->text(), QStringLiteral("/foto/3.jpg"));
        QVERIFY(window.isVisible());
    }

    // "Seleziona" asks for a picture in BrowseFolder, shows it and moves BrowseFolder to its
    // folder; cancelling empties the path and keeps the link, so "SALVA" stores no row for it.
    void pickPhoto()
    {
        // The first available backend is enough, since the dialog and preview do not depend on it.
        openSession(TestDatabases::backends().first(),
                    {{QStringLiteral("/foto/1.jpg"), QStringLiteral("upload/foto/1-001.jpg")}});
        const QString jpeg = picture(QStringLiteral("auto.jpg"), "JPEG");
        ScriptedDialog dialog;
        // The first click picks the JPEG and the second cancels.
        dialog.answers = {jpeg, QString()};
        PhotoManager window(m_vehicle);
        window.show();

        QTest::mouseClick(window.browseButtons[2], Qt::LeftButton);
        QCOMPARE(dialog.asked.size(), 1);
        // The dialog's owner is the object named "GetFoto", and the title and folder are checked
        // next.
        QCOMPARE(dialog.asked[0][0], QStringLiteral("GetFoto"));
        QCOMPARE(dialog.asked[0][1], QStringLiteral("Seleziona file..."));
        QCOMPARE(dialog.asked[0][2], Session().ArchivePath);
        // The filter offers JPEG first, with the other picture types as further ";;" entries.
        QVERIFY(dialog.asked[0][3].startsWith(QStringLiteral("JPEG (*.jpg *.jpeg")));
        QVERIFY(dialog.asked[0][3].contains(QStringLiteral(";;CompuServe GIF (*.gif")));
        QCOMPARE(window.pathBoxes[2]->text(), jpeg);
        QVERIFY(!window.previewPicture->pixmap().isNull());
        // BrowseFolder moves to the picked file's folder, here m_folder with a trailing slash.
        QCOMPARE(window.BrowseFolder, m_folder.path() + u'/');

        QTest::mouseClick(window.browseButtons[1], Qt::LeftButton); // cancelled
        // The next dialog opens where the last pick left off.
        QCOMPARE(dialog.asked[1][2], m_folder.path() + u'/');
        QCOMPARE(window.pathBoxes[1]->text(), QString());
        QCOMPARE(window.linkBoxes[1]->text(), QStringLiteral("upload/foto/1-001.jpg"));
        QVERIFY(window.previewPicture->pixmap().isNull());
        // Cancelling clears the path and the preview and sends BrowseFolder back to the archive
        // path, while the link stays.
        QCOMPARE(window.BrowseFolder, Session().ArchivePath);

        QTest::mouseClick(window.saveButton, Qt::LeftButton);
        // Slot 1 now has an empty path, so its row is dropped even though it has a link; only slot
        // 2 is stored, with no link.
        QCOMPARE(stored(m_vehicle), (Rows{{jpeg, QString()}}));
    }

    // The preview follows the focus: a JPEG, a GIF and a BMP show; a file that is no picture
    // leaves the last one; an empty path empties it.
    void preview()
    {
        openSession(TestDatabases::backends().first(), {});
        PhotoManager window(m_vehicle);
        window.show();
        // Focus changes take effect only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString notPicture = m_folder.filePath(QStringLiteral("nota.jpg"));
        QFile text(notPicture);
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("non una foto") > 0);
        text.close();
        window.pathBoxes[1]->setText(picture(QStringLiteral("p.jpg"), "JPEG"));
        window.pathBoxes[2]->setText(picture(QStringLiteral("p.gif"), "GIF"));
        window.pathBoxes[3]->setText(picture(QStringLiteral("p.bmp"), "BMP"));
        window.pathBoxes[4]->setText(notPicture);

        // For each slot, the focus is moved away and the preview cleared first, so a picture seen
        // afterwards can only come from focusing this box.
        for (size_t n : {1, 2, 3}) {
            window.closeButton->setFocus();
            window.previewPicture->clear();
            window.pathBoxes[n]->setFocus();
            QTRY_VERIFY2(!window.previewPicture->pixmap().isNull(), qPrintable(window.pathBoxes[n]->text()));
        }
        window.pathBoxes[4]->setFocus();
        // The test waits until the focus has really moved, so the check that follows sees the
        // result of that focus change.
        QTRY_COMPARE(QApplication::focusWidget(), window.pathBoxes[4]);
        QVERIFY(!window.previewPicture->pixmap().isNull());
        window.pathBoxes[5]->setFocus();
        // Slot 5's path is empty, so focusing it clears the preview.
        QTRY_VERIFY(window.previewPicture->pixmap().isNull());
    }

    // "UPLOAD": an empty path does nothing; the link is set only when the server took the
    // file; "FINE" during the wait closes the connection and the window.
    void upload()
    {
        openSession(TestDatabases::backends().first(),
                    {{QStringLiteral("/foto/1.jpg"), QStringLiteral("upload/foto/vecchio.jpg")}});
        const QString jpeg = picture(QStringLiteral("IMG_2.JPG"), "JPEG");
        // Three servers, one per outcome: a 500 error, a plain OK, and one that never answers.
        LoopbackServer failing(LoopbackServer::Answer, Error500);
        LoopbackServer taking(LoopbackServer::Answer, Ok);
        LoopbackServer silent(LoopbackServer::Silent);
        PhotoManager window(m_vehicle);
        window.show();

        // Slot 3 has an empty path, so nothing is sent and the status stays "Pronto".
        QTest::mouseClick(window.uploadButtons[3], Qt::LeftButton);
        QCOMPARE(window.statusLabel->text(), QStringLiteral("Pronto"));

        window.pathBoxes[1]->setText(jpeg);
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(failing.port());
        QTest::mouseClick(window.uploadButtons[1], Qt::LeftButton);
        // A 500 answer leaves the old link in place and reports the failure in the status.
        QCOMPARE(window.linkBoxes[1]->text(), QStringLiteral("upload/foto/vecchio.jpg"));
        QVERIFY2(window.statusLabel->text().contains(QStringLiteral("upload non riuscito")),
                 qPrintable(window.statusLabel->text()));

        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(taking.port());
        QTest::mouseClick(window.uploadButtons[1], Qt::LeftButton);
        // Only a successful answer sets the link, here upload/foto/<m_vehicle>-001.jpg for slot 1.
        QCOMPARE(window.linkBoxes[1]->text(), QStringLiteral("upload/foto/%1-001.jpg").arg(m_vehicle));
        QCOMPARE(window.statusLabel->text(), QStringLiteral("Pronto"));

        // A file that is no picture, whatever its name, is not sent.
        const QString fake = m_folder.filePath(QStringLiteral("finta.jpg"));
        QFile text(fake);
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("non una foto") > 0);
        text.close();
        // The connection count before the click shows whether the fake file was sent.
        const int connections = taking.connections;
        window.pathBoxes[2]->setText(fake);
        QTest::mouseClick(window.uploadButtons[2], Qt::LeftButton);
        QCOMPARE(window.statusLabel->text(), QStringLiteral("Il file non e' un'immagine: ") + fake);
        QCOMPARE(window.linkBoxes[2]->text(), QString());
        // A short wait lets a connection arrive, if one had been started, before the count is
        // compared.
        QTest::qWait(50);
        QCOMPARE(taking.connections, connections);

        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(silent.port());
        // The timer can fire only if the upload keeps handling events while it waits, so FINE can
        // interrupt a server that never answers.
        QTimer::singleShot(300, &window, [&] { QTest::mouseClick(window.closeButton, Qt::LeftButton); });
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(window.uploadButtons[1], Qt::LeftButton);
        // The click must return well before 5 s, the window must be hidden, and the server must
        // see the connection closed.
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!window.isVisible());
        QTRY_VERIFY(silent.peerClosed);
        // The cut-short upload leaves slot 1 with the link from the earlier successful upload.
        QCOMPARE(window.linkBoxes[1]->text(), QStringLiteral("upload/foto/%1-001.jpg").arg(m_vehicle));
    }

    // Every status shows inside the window, wrapped and made smaller as it needs: a server's
    // refusal and a missing file with a long path show whole; a path of 255 characters loses
    // its middle and shows whole as the tool tip.
    void statusFits_data()
    {
        QTest::addColumn<QString>("path"); // "" for a picture refused by the server
        QTest::addColumn<bool>("whole");
        QTest::newRow("server refuses") << QString() << true;
        QTest::newRow("missing file, long path")
            << QStringLiteral("/home/concessionaria/Immagini/Foto veicoli in vendita/2026/marzo/Fiat Panda 1.2 "
                              "Easy bianca AB123CD/IMG_20260309_101500.JPG")
            << true;
        // 1 + 241 + 13 characters of "/IMG_0001.JPG" make a path of 255.
        QTest::newRow("missing file, path of 255")
            << u'/' + QString(241, u'x') + QStringLiteral("/IMG_0001.JPG") << false;
    }
    void statusFits()
    {
        QFETCH(QString, path);
        QFETCH(bool, whole);
        openSession(TestDatabases::backends().first(), {});
        LoopbackServer failing(LoopbackServer::Answer, Error500);
        Session().UploadBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(failing.port());
        PhotoManager window(m_vehicle);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // An empty path means a real JPEG, so the request reaches the server and gets the 500;
        // otherwise the file is missing and nothing is sent.
        window.pathBoxes[1]->setText(path.isEmpty() ? picture(QStringLiteral("IMG_3.JPG"), "JPEG") : path);
        QTest::mouseClick(window.uploadButtons[1], Qt::LeftButton);

        QLabel* status = window.statusLabel;
        const QString expected = path.isEmpty() ? QStringLiteral("Il server 127.0.0.1 ha risposto \"HTTP/1.0 500 "
                                                                 "Internal Server Error\": upload non riuscito")
                                                : QStringLiteral("File non trovato: ") + path;
        if (whole) {
            QCOMPARE(status->text(), expected);
        } else {
            // A shortened status keeps the full text in its tool tip, and the visible text keeps
            // both the start and the end of the path.
            QCOMPARE(status->toolTip(), expected);
            QVERIFY(status->text().startsWith(QLatin1String("File non trovato: /xxx")));
            QVERIFY(status->text().endsWith(QLatin1String("xxx/IMG_0001.JPG")));
        }
        // The status must lie inside the window and overlap none of the widgets around it.
        QVERIFY(window.rect().contains(status->geometry()));
        for (const QWidget* other :
             {static_cast<QWidget*>(window.pathBoxes[8]), static_cast<QWidget*>(window.saveButton),
              static_cast<QWidget*>(window.closeButton), static_cast<QWidget*>(window.previewPicture)})
            QVERIFY(!status->geometry().intersects(other->geometry()));
        // QLabel's own measure of the lines it wraps the text into.
        QVERIFY2(
            status->heightForWidth(status->width()) <= status->height(),
            qPrintable(QStringLiteral("%1 > %2").arg(status->heightForWidth(status->width())).arg(status->height())));
        // Shrinking the font to fit stops at 6 points.
        QVERIFY(status->font().pointSizeF() >= 6);
    }

    // The command of the vehicle form: nothing without a plate; a vehicle not stored yet is
    // refused with a message; a stored one opens modal with the plate as caption.
    void open()
    {
        openSession(TestDatabases::backends().first(), {});
        RecordingSeam seam;
        QWidget owner;
        // An empty plate opens nothing and shows no message.
        PhotoManager::Open(&owner, QString(), m_vehicle);
        QVERIFY(seam.messages.isEmpty());

        QString caption;
        // ModalScript handles the dialog that Open shows modally: it records the caption, checks
        // that the dialog is modal, and closes it.
        ModalScript script({[&](QDialog* dialog) {
            caption = dialog->windowTitle();
            QVERIFY(dialog->isModal());
            dialog->done(0);
        }});
        PhotoManager::Open(&owner, QStringLiteral("ab123cd"), m_vehicle);
        // The caption is the plate in upper case.
        QCOMPARE(caption, QStringLiteral("AB123CD"));
        QVERIFY(script.done());
        QVERIFY(seam.messages.isEmpty());

        // A new vehicle has no key yet; a key no vehicle has any more is no vehicle either.
        PhotoManager::Open(&owner, QStringLiteral("NUOVA"), QVariant());
        // m_vehicle + 100 matches no vehicle, so the refusal is the same as for a key that is not
        // there at all.
        PhotoManager::Open(&owner, QStringLiteral("ZZ999ZZ"), m_vehicle + 100);
        QCOMPARE(seam.messages.size(), 2);
        QVERIFY2(seam.messages[0].contains(QStringLiteral("NON E' ANCORA STATO SALVATO")),
                 qPrintable(seam.messages[0]));
        QCOMPARE(seam.messages[1], seam.messages[0]);
        QCOMPARE(seam.captions[0], QStringList(4, QString()));
    }

    // "GESTIONE FOTO" of the vehicle form opens the window for the vehicle it shows, one after
    // the other.
    void openedFromVehicleForm()
    {
        openSession(TestDatabases::backends().first(),
                    {{QStringLiteral("/foto/1.jpg"), QStringLiteral("upload/foto/1-001.jpg")}},
                    {{QStringLiteral("/altro.jpg"), QStringLiteral("upload/foto/2-001.jpg")}});
        RecordingSeam seam;
        VehicleForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QStringList captions;
        QStringList firstPaths;
        // Each modal window opened by the form is checked, its first path recorded, and then it is
        // closed.
        const auto look = [&](QDialog* dialog) {
            auto* window = qobject_cast<PhotoManager*>(dialog);
            QVERIFY(window);
            captions << window->windowTitle();
            firstPaths << window->pathBoxes[1]->text();
            window->done(0);
        };
        ModalScript script({look, look});
        // For each plate, the form is searched by typing and Return, and then the photos button is
        // clicked.
        for (const char* plate : {"ab123cd", "zz999zz"}) {
            form.searchBox->setFocus();
            form.searchBox->clear();
            QTest::keyClicks(form.searchBox, QLatin1String(plate));
            QTest::keyClick(form.searchBox, Qt::Key_Return);
            QTest::mouseClick(form.photosButton, Qt::LeftButton);
        }
        // On failure, the messages shown along the way explain why a window did not open.
        QVERIFY2(script.done(), qPrintable(seam.messages.join(u'\n')));
        QCOMPARE(captions, (QStringList{QStringLiteral("AB123CD"), QStringLiteral("ZZ999ZZ")}));
        // Each window loaded its own vehicle's rows, so the second one is not left over from the
        // first.
        QCOMPARE(firstPaths, (QStringList{QStringLiteral("/foto/1.jpg"), QStringLiteral("/altro.jpg")}));
    }
};

// QTEST_MAIN creates a full application object, which the widget tests need.
QTEST_MAIN(PhotoManagerTest)
#include "tst_photomanager.moc"
