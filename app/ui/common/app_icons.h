#pragma once

// The interface icons, drawn from the bundled "Material Icons" font so they stay sharp at any
// size and take the colour of their surroundings.

#include <QColor>
#include <QIcon>
#include <QString>

namespace mirun::ui {

enum class AppIcon {
    server,
    serverFilled,
    terminal,
    code,
    tune,
    add,
    search,
    moreVert,
    folder,
    close,
    expandMore,
    expandLess,
    selectAll,
    copy,
    paste,
    deleteOutline,
    history,
    stopCircle,
    keyboard,
    help,
    person,
    number,
    bookmarkAdd,
    arrowForward,
    arrowBack,
    layersClear,
    key,
    fileOpen,
    chevronRight,
    arrowUpward,
    arrowDownward,
    lock,
    fingerprint,
    receipt,
    menuBook,
    info,
    privacy,
    openInNew,
    description,
    upload,
    createFolder,
    linkOff,
    refresh,
    file,
    link,
};

// The glyph of `icon` in the icon font.
QString iconGlyph(AppIcon icon);
// The icon font at a pixel size.
QFont iconFont(int pixelSize);
// `icon` as a QIcon in `color`, dimmed when disabled; it is drawn at whatever size it is shown.
QIcon appIcon(AppIcon icon, QColor color = QColor(0xF7, 0xF3, 0xEB));

} // namespace mirun::ui
