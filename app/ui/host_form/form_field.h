#pragma once

#include "ui/common/app_icons.h"
#include "ui/common/text_field.h"

class QLabel;

namespace mirun::ui {

// A TextField with a leading icon and a caption line of help under it. An error takes the
// caption's place while it is shown, wrapping over at most a given number of lines so that a
// long message fits a narrow field.
class FormField : public TextField {
    Q_OBJECT

public:
    FormField(const QString& label, AppIcon icon, QWidget* parent = nullptr);
    explicit FormField(const QString& label, QWidget* parent = nullptr);

    // Shows the help line under the field, or hides it when empty.
    void setCaption(const QString& caption);
    QString caption() const;
    QString hint() const;

    // Shows the error (replacing the caption) or clears it when empty.
    void showError(const QString& error);

    void setReadOnly(bool readOnly);

private:
    void updateCaption();

    QLabel* m_caption;
};

} // namespace mirun::ui
