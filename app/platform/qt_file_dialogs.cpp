#include "platform/qt_file_dialogs.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace mirun {
namespace {

QCoro::Task<std::optional<QString>> run(QFileDialog::AcceptMode mode,
                                        QFileDialog::FileMode fileMode, QString suggestedName)
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAcceptMode(mode);
    dialog->setFileMode(fileMode);
    if (!suggestedName.isEmpty())
        dialog->selectFile(suggestedName);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    std::optional<QString> chosen;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().front();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace

QCoro::Task<std::optional<ChosenFile>> QtFileDialogs::openFile()
{
    const std::optional<QString> path =
        co_await run(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, {});
    if (!path)
        co_return std::nullopt;
    co_return ChosenFile{*path, QFileInfo(*path).fileName()};
}

QCoro::Task<std::optional<QString>> QtFileDialogs::saveFile(QString suggestedName)
{
    co_return co_await run(QFileDialog::AcceptSave, QFileDialog::AnyFile, suggestedName);
}

} // namespace mirun
