// Stands in for the desktop's file manager on a session bus: answers the FileManager1 calls and
// appends each one to a file as a line "Method uri...". "<file>.ready" appears once the service
// name is owned.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QStringList>

class FileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  explicit FileManager(const QString& record) : record_(record) {}

 public slots:
  Q_SCRIPTABLE void ShowFolders(const QStringList& uris, const QString&) {
    Note("ShowFolders", uris);
  }
  Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString&) { Note("ShowItems", uris); }
  Q_SCRIPTABLE void ShowItemProperties(const QStringList& uris, const QString&) {
    Note("ShowItemProperties", uris);
  }

 private:
  void Note(const char* method, const QStringList& uris) {
    QFile file(record_);
    if (!file.open(QIODevice::Append)) return;
    file.write(QByteArray(method) + ' ' + uris.join(u' ').toUtf8() + '\n');
  }

  QString record_;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  const QString record = QString::fromLocal8Bit(argv[1]);
  FileManager manager(record);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                          QDBusConnection::ExportScriptableSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
    return 1;
  QFile ready(record + QStringLiteral(".ready"));
  if (!ready.open(QIODevice::WriteOnly)) return 1;
  ready.close();
  return app.exec();
}

#include "file_manager.moc"
