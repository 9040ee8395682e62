#pragma once

// A static help page that walks a first-time user through connecting to a hosting account.

#include "ui/common/app_bar_page.h"

#include <QWidget>

namespace mirun::ui {

// The page: a title bar and a scrolling column of sections, each a title and its text. It
// holds no state and reads nothing from the workspace.
class ConnectionGuide : public AppBarPage {
    Q_OBJECT

public:
    struct Section {
        QString title;
        QString body;
    };

    static const QList<Section>& sections();

    explicit ConnectionGuide(QWidget* parent = nullptr);
};

// Pushes the guide as a full page on the navigator of `context`; returns at once.
void openConnectionGuide(QWidget* context);

} // namespace mirun::ui
