#pragma once

#include "platform/file_dialogs.h"

namespace mirun {

// The native dialogs through QFileDialog, opened without blocking the event loop. A dialog
// opens in the folder the last one was left in; before that, saving starts in the user's
// downloads folder and opening in the home folder (not wherever the program was started).
class QtFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<ChosenFile>> openFile() override;
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName) override;

private:
    QString m_lastFolder;
};

} // namespace mirun
