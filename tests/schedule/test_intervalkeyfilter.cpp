#include "schedule/FilterNumericKey.h"
#include "schedule/IntervalKeyFilter.h"
#include "tests/support/TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTestEventList>
#include <QVBoxLayout>
#include <memory>

// An interval box with the filter installed, holding a text and a selection (or just a cursor).
struct FilteredBox {
    QLineEdit box;
    IntervalKeyFilter filter;
    FilteredBox(const QString& text, int selectionStart, int selectionLength) {
        box.installEventFilter(&filter);
        box.setText(text);
        if (selectionLength > 0) {
            box.setSelection(selectionStart, selectionLength);
        } else {
            box.setCursorPosition(selectionStart);
        }
    }
};

class TestIntervalKeyFilter : public QObject {
    Q_OBJECT
private slots:
    // Codes 48 to 58 are the ten digits and the colon right behind the 9, so 47 and 59 probe both
    // edges of that range. Backspace, 8, is kept too; a refused code becomes 0. The last two rows
    // are the limits of a qint16.
    void filterNumericKey_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expected");
        QTest::newRow("backspace") << 8 << 8;
        QTest::newRow("0") << 48 << 48;
        QTest::newRow("9") << 57 << 57;
        QTest::newRow("colon") << 58 << 58;
        QTest::newRow("slash") << 47 << 0;
        QTest::newRow("semicolon") << 59 << 0;
        QTest::newRow("point") << 46 << 0;
        QTest::newRow("minus") << 45 << 0;
        QTest::newRow("plus") << 43 << 0;
        QTest::newRow("blank") << 32 << 0;
        QTest::newRow("letter") << 65 << 0;
        QTest::newRow("ctrl+c") << 3 << 0;
        QTest::newRow("ctrl+v") << 22 << 0;
        QTest::newRow("ctrl+x") << 24 << 0;
        QTest::newRow("tab") << 9 << 0;
        QTest::newRow("enter") << 13 << 0;
        QTest::newRow("negative") << -1 << 0;
        QTest::newRow("lowest") << -32768 << 0;
        QTest::newRow("highest") << 32767 << 0;
    }
    void filterNumericKey() {
        QFETCH(int, code);
        QFETCH(int, expected);
        QLineEdit box(QStringLiteral("12"));
        // FilterNumericKey answers by changing the code in place, so it needs a variable of
        // exactly this type. The rows stay within -32768 to 32767, and the cast loses nothing.
        auto keyCode = static_cast<qint16>(code);
        FilterNumericKey(keyCode, &box);
        QCOMPARE(int(keyCode), expected);
        // The box goes along as an argument but must not be edited; the answer lies in the code
        // alone.
        QCOMPARE(box.text(), QStringLiteral("12"));
    }

    void typing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<QString>("expected");

        const auto typed = [](const QString& characters) {
            QTestEventList keys;
            keys.addKeyClicks(characters);
            return keys;
        };
        const auto pressed = [](std::initializer_list<Qt::Key> list) {
            QTestEventList keys;
            for (const Qt::Key key : list) {
                keys.addKeyClick(key);
            }
            return keys;
        };

        QTest::newRow("digits") << "" << 0 << 0 << typed("0123456789") << "0123456789";
        QTest::newRow("colon") << "" << 0 << 0 << typed("1:30") << "1:30";
        QTest::newRow("point dropped") << "" << 0 << 0 << typed("1.5") << "15";
        QTest::newRow("minus dropped") << "" << 0 << 0 << typed("-5") << "5";
        QTest::newRow("signs and separators dropped") << "7" << 1 << 0 << typed("+/; ,") << "7";
        QTest::newRow("letters dropped") << "" << 0 << 0 << typed("abcXYZ") << "";
        QTest::newRow("backspace at the end") << "123" << 3 << 0 << pressed({Qt::Key_Backspace}) << "12";
        QTest::newRow("backspace in the middle") << "123" << 1 << 0 << pressed({Qt::Key_Backspace}) << "23";
        QTest::newRow("backspace at the start") << "123" << 0 << 0 << pressed({Qt::Key_Backspace}) << "123";
        QTest::newRow("backspace deletes the selection")
            << "12345" << 1 << 3 << pressed({Qt::Key_Backspace}) << "15";
        QTest::newRow("digit replaces the selection") << "12345" << 1 << 3 << typed("9") << "195";
        QTest::newRow("letter leaves the selection") << "12345" << 1 << 3 << typed("x") << "12345";
        QTest::newRow("delete") << "123" << 0 << 0 << pressed({Qt::Key_Delete}) << "23";
        QTest::newRow("enter and escape change nothing")
            << "12" << 2 << 0 << pressed({Qt::Key_Return, Qt::Key_Escape}) << "12";

        QTestEventList moving;
        moving.addKeyClick(Qt::Key_Home);
        moving.addKeyClicks("9");
        moving.addKeyClick(Qt::Key_End);
        moving.addKeyClicks("0");
        moving.addKeyClick(Qt::Key_Left);
        moving.addKeyClicks("5");
        QTest::newRow("arrows, home and end move the cursor") << "123" << 3 << 0 << moving << "912350";
    }
    void typing() {
        QFETCH(QString, text);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QTestEventList, keys);
        QFETCH(QString, expected);
        FilteredBox filtered(text, selectionStart, selectionLength);
        keys.simulate(&filtered.box);
        QCOMPARE(filtered.box.text(), expected);
    }

    // Keyboards type far beyond ASCII; the digits of other scripts are no digits here.
    void otherCharactersDropped_data() {
        // As a qint16, U+AC00 is 44032 - 65536 = -21504, so a comparison with an upper bound alone
        // would let it in. The emoji arrives as two surrogates. In the last row the letter takes
        // the valid 1 in front of it down with it.
        QTest::addColumn<QString>("text");
        QTest::newRow("accented letter") << QString::fromUtf8("\u00e9");
        QTest::newRow("arabic-indic three") << QString::fromUtf8("\u0663");
        QTest::newRow("fullwidth one") << QString::fromUtf8("\uff11");
        QTest::newRow("hangul, a negative code") << QString::fromUtf8("\uac00");
        QTest::newRow("emoji, two code units") << QString::fromUtf8("\U0001F600");
        QTest::newRow("digit with a letter") << QStringLiteral("1a");
    }
    void otherCharactersDropped() {
        QFETCH(QString, text);
        FilteredBox filtered(QStringLiteral("12"), 1, 0);
        // One key event carries the whole text here, where keyClicks would send an event per
        // character. The cursor stands between 1 and 2, so an inserted character would show in the
        // middle.
        QTest::sendKeyEvent(QTest::Click, &filtered.box, Qt::Key_unknown, text, Qt::NoModifier);
        QCOMPARE(filtered.box.text(), QStringLiteral("12"));
    }

    // A key event passes or fails as a whole: both characters of "3:" are allowed, so they go in
    // together at the cursor, unlike "1a" above.
    void severalDigitsInOneKeyPass() {
        FilteredBox filtered(QStringLiteral("12"), 1, 0);
        QTest::sendKeyEvent(QTest::Click, &filtered.box, Qt::Key_unknown, QStringLiteral("3:"),
                            Qt::NoModifier);
        QCOMPARE(filtered.box.text(), QStringLiteral("13:2"));
    }

    // Platforms send these shortcuts with the control code as text, with no text, or with the letter.
    void clipboardShortcutsDoNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        const struct {
            const char* name;
            Qt::Key key;
            char code;
        } shortcuts[] = {{"ctrl+c", Qt::Key_C, 3}, {"ctrl+v", Qt::Key_V, 22}, {"ctrl+x", Qt::Key_X, 24}};
        for (const auto& s : shortcuts) {
            // The key values of the letters follow one another as the characters do: Key_V is 21
            // after Key_A, and 21 after a is v.
            const QString letter = QString(QChar(u'a' + (s.key - Qt::Key_A)));
            QTest::addRow("%s as control code", s.name) << int(s.key) << QString(QChar(s.code));
            QTest::addRow("%s without text", s.name) << int(s.key) << QString();
            QTest::addRow("%s as letter", s.name) << int(s.key) << letter;
        }
    }
    void clipboardShortcutsDoNothing() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QClipboard* clipboard = QApplication::clipboard();
        // The start state makes each shortcut visible: with 123 selected and 42 on the clipboard,
        // a copy would give 123|123, a cut |123 and a paste 42|42. It is set up again on every
        // call, so the filtered and the plain box start alike.
        const auto press = [&](QLineEdit& box) {
            clipboard->setText(QStringLiteral("42"));
            box.setText(QStringLiteral("123"));
            box.selectAll();
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key(key), text, Qt::ControlModifier);
            return box.text() + QLatin1Char('|') + clipboard->text();
        };

        FilteredBox filtered(QString(), 0, 0);
        QCOMPARE(press(filtered.box), QStringLiteral("123|42"));

        // The same keystroke does reach an unfiltered box, so the check above means something.
        QLineEdit plain;
        QVERIFY(press(plain) != QStringLiteral("123|42"));
    }

    void contextMenuPasteIsNotFiltered() {
        FilteredBox filtered(QStringLiteral("1"), 1, 0);
        QApplication::clipboard()->setText(QStringLiteral("-2.5x"));
        const std::unique_ptr<QMenu> menu(filtered.box.createStandardContextMenu());
        QAction* paste = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QStringLiteral("&Paste"))) {
                paste = action;
            }
        }
        QVERIFY(paste);
        paste->trigger();
        QCOMPARE(filtered.box.text(), QStringLiteral("1-2.5x"));
    }

    void programTextIsNotFiltered() {
        FilteredBox filtered(QStringLiteral("-0.5"), 0, 0);
        QCOMPARE(filtered.box.text(), QStringLiteral("-0.5"));
    }

    // A commit is filtered character by character, unlike a key event: of "1a:2.-" the 1, the
    // colon and the 2 remain and follow the 7. When nothing remains, the box keeps its text.
    void inputMethodCommitIsFiltered_data() {
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digits pass") << "12"
                                     << "712";
        QTest::newRow("others dropped") << "1a:2.-"
                                        << "71:2";
        QTest::newRow("nothing left") << "x"
                                      << "7";
    }
    void inputMethodCommitIsFiltered() {
        QFETCH(QString, commit);
        QFETCH(QString, expected);
        FilteredBox filtered(QStringLiteral("7"), 1, 0);
        QInputMethodEvent event;
        event.setCommitString(commit);
        QApplication::sendEvent(&filtered.box, &event);
        QCOMPARE(filtered.box.text(), expected);
    }

    void focusKeysMoveTheFocus_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focused");
        QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "after";
        QTest::newRow("shift+tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << "before";
        QTest::newRow("backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "before";
    }
    void focusKeysMoveTheFocus() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focused);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* txtTime = new QLineEdit(QStringLiteral("5"), &window);
        auto* after = new QLineEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        after->setObjectName(QStringLiteral("after"));
        for (QWidget* w : {before, txtTime, after}) {
            layout->addWidget(w);
        }
        IntervalKeyFilter filter;
        txtTime->installEventFilter(&filter);
        window.show();
        txtTime->setFocus();
        QCOMPARE(window.focusWidget(), txtTime);

        QTest::keyClick(txtTime, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(window.focusWidget());
        QCOMPARE(window.focusWidget()->objectName(), focused);
        QCOMPARE(txtTime->text(), QStringLiteral("5"));
    }
};

// QApplication is needed for the widgets and the clipboard. The class with Q_OBJECT lives in this
// source file, so its moc output is included below.
PELLORY_TEST_MAIN(test_intervalkeyfilter, TestIntervalKeyFilter, QApplication)
#include "test_intervalkeyfilter.moc"
