#pragma once

#include <QPointer>
#include <QTabWidget>
#include <vector>

// A tab strip whose tabs are found by key. Each tab shows one panel while it is selected and hides it
// otherwise; a panel that is the strip's own child is placed in its tab's page, any other panel (one lying
// over the strip) is shown and hidden where it stands.
class TabControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr);

    int AddTab(const QString& key, const QString& caption); // the new tab's index
    int TabIndex(const QString& key) const;                 // throws InvalidIndexError for an unknown key
    void SetPanel(int index, QWidget* panel);               // throws InvalidIndexError for a bad index
    void SetSelected(int index);                            // throws InvalidIndexError for a bad index

private:
    void checkIndex(int index) const;
    void showSelectedPanel() noexcept;

    std::vector<QPointer<QWidget>> panels_;
};
