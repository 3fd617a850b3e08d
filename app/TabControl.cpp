#include "TabControl.h"

#include "common/Errors.h"

#include <QTabBar>

TabControl::TabControl(QWidget* parent) : QTabWidget(parent) {
    setTabsClosable(false);
    setUsesScrollButtons(false);
    connect(this, &QTabWidget::currentChanged, this, &TabControl::showSelectedPanel);
}

int TabControl::AddTab(const QString& key, const QString& caption) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    // The slot comes first because adding the first tab emits currentChanged at once, which walks
    // the panels.
    panels_.emplace_back();
    const int index = addTab(page, caption);
    tabBar()->setTabData(index, key);
    return index;
}

int TabControl::TabIndex(const QString& key) const {
    for (int index = 0; index < count(); ++index) {
        if (tabBar()->tabData(index).toString() == key) {
            return index;
        }
    }
    throw InvalidIndexError("no tab has the key " + key.toStdString());
}

void TabControl::SetPanel(int index, QWidget* panel) {
    checkIndex(index);
    if (panel->parentWidget() == this) {
        panel->setParent(widget(index));
        panel->move(0, 0);
    }
    panels_[index] = panel;
    // setParent hides a widget, and currentChanged does not fire for a panel set on the current
    // tab, so visibility is settled here.
    showSelectedPanel();
}

void TabControl::SetSelected(int index) {
    checkIndex(index);
    setCurrentIndex(index);
}

void TabControl::checkIndex(int index) const {
    if (index < 0 || index >= count()) {
        throw InvalidIndexError("no tab at index " + std::to_string(index));
    }
}

void TabControl::showSelectedPanel() noexcept {
    for (std::size_t index = 0; index < panels_.size(); ++index) {
        if (panels_[index]) {
            panels_[index]->setVisible(static_cast<int>(index) == currentIndex());
        }
    }
}
