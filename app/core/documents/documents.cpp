#include "core/documents/documents.h"

#include "core/background.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace mirun {
namespace {

const QString copyName = QStringLiteral("download");

std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// The folder goes, with whatever is in it; after a successful copy a failure to remove it is
// a failure of the save.
void removeFolder(QTemporaryDir& folder)
{
    if (!folder.remove())
        throw LocalFileError(
            QStringLiteral("Could not remove the temporary folder %1.").arg(folder.path()));
}

// GCC 12 destroys the temporaries of a co_await expression twice, so every awaited task here is
// a named value first and no lambda is made inside a coroutine.
QCoro::Task<QString> readKeyFileInBackground(QString path)
{
    return runInBackground([path] { return Documents::readKeyFile(path); });
}

} // namespace

QCoro::Task<std::optional<PickedDocument>> Documents::pick(FileDialogs& dialogs)
{
    QCoro::Task<std::optional<ChosenFile>> asking = dialogs.openFile();
    const std::optional<ChosenFile> chosen = co_await asking;
    if (!chosen)
        co_return std::nullopt;
    co_return PickedDocument{chosen->path, chosen->name, false};
}

QCoro::Task<std::optional<QString>> Documents::importKey(FileDialogs& dialogs)
{
    QCoro::Task<std::optional<ChosenFile>> asking = dialogs.openFile();
    const std::optional<ChosenFile> chosen = co_await asking;
    if (!chosen)
        co_return std::nullopt;
    QCoro::Task<QString> reading = readKeyFileInBackground(chosen->path);
    co_return co_await reading;
}

QCoro::Task<bool> Documents::exportFile(FileDialogs& dialogs, QString file, QString suggestedName)
{
    QCoro::Task<std::optional<QString>> asking = dialogs.saveFile(suggestedName);
    const std::optional<QString> destination = co_await asking;
    if (!destination)
        co_return false;
    QCoro::Task<> saving = saveDesktopDownload(file, *destination);
    co_await saving;
    co_return true;
}

QCoro::Task<> Documents::saveDesktopDownload(QString source, QString destination)
{
    return runInBackground([source, destination] { saveCopy(source, destination); });
}

QString Documents::readKeyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LocalFileError(QStringLiteral("Could not open %1: %2").arg(path, file.errorString()));
    // One byte beyond the limit tells a file of exactly the limit from a larger one without
    // reading all of a large file.
    const QByteArray bytes = file.read(maxKeyBytes + 1);
    const bool readFailed = file.error() != QFileDevice::NoError;
    const QString readError = file.errorString();
    file.close();
    if (readFailed)
        throw LocalFileError(QStringLiteral("Could not read %1: %2").arg(path, readError));
    if (bytes.size() > maxKeyBytes)
        throw DocumentFormatError(keyTooLarge);

    // Strict: any malformed sequence, overlong form or encoded surrogate fails; a byte order
    // mark stays part of the text.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw DocumentFormatError(keyNotUtf8);
    return text;
}

void Documents::saveCopy(const QString& source, const QString& destination)
{
    const QString parent = QFileInfo(destination).absolutePath();
    QTemporaryDir folder(QDir(parent).filePath(saveFolderPrefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        throw LocalFileError(QStringLiteral("Could not make a temporary folder in %1: %2")
                                 .arg(parent, folder.errorString()));
    folder.setAutoRemove(true);

    const QString copy = folder.filePath(copyName);
    QFile input(source);
    if (!input.copy(copy)) {
        const QString reason = input.errorString();
        // The copy's own failure is the one passed on; the folder goes in any case.
        folder.remove();
        throw LocalFileError(QStringLiteral("Could not copy %1: %2").arg(source, reason));
    }

    // rename(2) (MoveFileEx with replacing on Windows) swaps the name over in one step;
    // QFile::rename would refuse an existing destination.
    std::error_code error;
    std::filesystem::rename(nativePath(copy), nativePath(destination), error);
    if (error) {
        folder.remove();
        throw LocalFileError(QStringLiteral("Could not save %1: %2")
                                 .arg(destination, QString::fromStdString(error.message())));
    }
    removeFolder(folder);
}

} // namespace mirun
