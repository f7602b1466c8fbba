/*
 * Holds the fixed table of texts the engine draws or speaks itself, each with its original and a
 * note of where it appears. EngineTexts hands the whole table out in its order, and that list is
 * what the extractor writes for translators. FindEngineText is the lookup the screens use: it
 * first checks that the original is a row of the table, and only then asks the translation for it
 * under the "engine" context. A text outside the table therefore always shows as drawn, whatever a
 * catalog holds.
 */
#include "translate/EngineTexts.h"

#include <algorithm>
#include <iterator>

#include "translate/Contexts.h"
#include "translate/Translation.h"

namespace translate {

namespace {

// Each original is a key in its own right, compared byte for byte with what a screen passes, so
// the spelling must match exactly. "ＢＧＭ音量" is written with full-width letters, and the same word
// in ASCII letters would find nothing. The second field is only a note for the translator and
// takes no part in the lookup. The catalog key is the "engine" context plus the original alone, so
// two rows with the same original would share one translation whatever their notes said. Rows are
// grouped by screen, and that order is the order the extractor lists them in.
constexpr EngineText kTexts[] = {
    // screens/ConfirmBox.cpp: the yes/no box over any screen.
    {"本当に終了しますか？", "confirmation box: quit the game?"},
    {"タイトルに戻りますか？", "confirmation box: end the story and return to the title?"},

    // screens/SaveLoadScreen.cpp: the slots, the overwrite question and the
    // tooltip of the overwrite toggle; save/SaveSlots.cpp makes the date.
    {"-- NO DATA --", "save and load screen: a cell without a usable save"},
    {"上書きセーブしますか？", "save screen: question before a save replaces an older one"},
    {"セーブ時に上書き確認をします。",
     "save screen: tooltip of the overwrite toggle while the question is on"},
    {"セーブ時に上書き確認を行いません。",
     "save screen: tooltip of the overwrite toggle while the question is off"},
    {"日", "save and load screen: weekday in a save's date, \"2024/05/05(日)\": Sunday"},
    {"月", "save and load screen: weekday in a save's date: Monday"},
    {"火", "save and load screen: weekday in a save's date: Tuesday"},
    {"水", "save and load screen: weekday in a save's date: Wednesday"},
    {"木", "save and load screen: weekday in a save's date: Thursday"},
    {"金", "save and load screen: weekday in a save's date: Friday"},
    {"土", "save and load screen: weekday in a save's date: Saturday"},

    // screens/ConfigScreen.cpp: the rows of the first tab, then their
    // buttons.
    {"ウィンドウモード/フルスクリーンの切り替え", "configuration, first tab: row of the display"},
    {"テキスト表示スピード", "configuration, first tab: row of the text speed"},
    {"テキストスタイル", "configuration, first tab: row of the text style"},
    {"オートクリックスピード", "configuration, first tab: row of the auto mode's speed"},
    {"未読テキストのスキップ", "configuration, first tab: row of skipping unread text"},
    {"選択肢が来たときのオートクリックの設定",
     "configuration, first tab: row of whether auto mode goes on at a choice"},
    {"選択肢が来たときのスキップの設定",
     "configuration, first tab: row of whether skip mode goes on at a choice"},
    {"エフェクトスピード", "configuration, first tab: row of the screen effects' speed"},
    {"ウィンドウモード", "configuration: button of the display row, in a window"},
    {"フルスクリーン", "configuration: button of the display row, full screen"},
    {"装飾なし", "configuration: button of the text style row, plain"},
    {"ドロップシャドウ", "configuration: button of the text style row, drop shadow"},
    {"縁取り", "configuration: button of the text style row, outlined"},
    {"スキップ解除", "configuration: button of the unread text row, skip stops"},
    {"未読でもスキップ", "configuration: button of the unread text row, skip goes on"},
    {"解除", "configuration: button of the choice rows, the mode stops"},
    {"継続", "configuration: button of the choice rows, the mode goes on"},
    {"なし", "configuration: button of the effect speed row, no effects"},
    {"通常", "configuration: button of the effect speed row, normal"},
    {"高速", "configuration: button of the effect speed row, fast"},

    // screens/ConfigScreen.cpp: the rows of the second tab and the first
    // button of each, before the steps 1 to 8.
    {"ＢＧＭ音量", "configuration, second tab: row of the music volume"},
    {"ＳＥ音量", "configuration, second tab: row of the sound effects' volume"},
    {"ボイス音量", "configuration, second tab: row of the voices' volume"},
    {"ＯＦＦ", "configuration, second tab: button of a volume row, silent"},

    // screens/ScreenSpeech.h: what self-voicing says of the screens, beyond
    // the texts above. First the screens' names, said when one opens.
    {"タイトル画面", "spoken: name of the title screen"},
    {"セーブ画面", "spoken: name of the save screen"},
    {"ロード画面", "spoken: name of the load screen"},
    {"設定画面", "spoken: name of the configuration screen"},
    {"バックログ", "spoken: name of the text history, where the last pages are read again"},
    {"CGモード", "spoken: name of the CG gallery, and the title's row that opens it"},
    {"回想モード",
     "spoken: name of the memories gallery, where scenes are played again, and the title's row "
     "that opens it"},
    {"サウンドモード",
     "spoken: name of the sound mode, the game's music player, and the title's row that opens it"},

    // The title's other rows, which are pictures.
    {"はじめから", "spoken: the title's row that starts a new game"},
    {"つづきから", "spoken: the title's row that opens the load screen"},
    {"設定", "spoken: the title's row and the in-game menu's button that open the configuration"},
    {"終了", "spoken: the title's row that quits the game"},

    // Buttons and states several screens share.
    {"はい", "spoken: the yes button of a question"},
    {"いいえ", "spoken: the no button of a question"},
    {"戻る", "spoken: the back button of a screen"},
    {"ページ", "spoken: a page button, before its number: \"ページ 2\""},
    {"選択中",
     "spoken: after a button that shows the current choice: the stored setting, the page or the "
     "tab shown"},
    {"オン", "spoken: after a switch that is on: the story's auto and skip buttons"},
    {"オフ", "spoken: after a switch that is off: the story's auto and skip buttons"},

    // The save and load screen, the configuration's tabs, the galleries.
    {"スロット", "spoken: save and load screen: a cell, before its slot number: \"スロット 3\""},
    {"基本設定", "spoken: configuration: the tab of the display, text, skip and effect settings"},
    {"音量設定", "spoken: configuration: the tab of the volumes"},
    {"CG", "spoken: CG gallery: an entry, before its number: \"CG 3\""},
    {"回想", "spoken: memories gallery: a memory, before its number: \"回想 3\""},
    {"ロック", "spoken: gallery: an entry that is not unlocked yet"},

    // The sound mode's player buttons.
    {"前の曲", "spoken: sound mode: the button of the previous track"},
    {"再生", "spoken: sound mode: the button that plays the selected track"},
    {"停止", "spoken: sound mode: the button that stops the music"},
    {"次の曲", "spoken: sound mode: the button of the next track"},

    // The text history's buttons and scroll bar.
    {"このページから再開",
     "spoken: text history: the button that takes the story back to the page shown"},
    {"前のページ", "spoken: text history: the scroll bar's arrow to the page before"},
    {"次のページ", "spoken: text history: the scroll bar's arrow to the page after"},
    {"スクロールバー", "spoken: text history: the scroll bar's thumb"},

    // The in-game menu's buttons and the story's controls.
    {"セーブ", "spoken: in-game menu: the button that opens the save screen"},
    {"ロード", "spoken: in-game menu: the button that opens the load screen"},
    {"タイトルへ", "spoken: in-game menu: the button that ends the story for the title"},
    {"メニュー", "spoken: story: the icon that opens the in-game menu"},
    {"オート", "spoken: story: the auto mode button, before its state, on or off"},
    {"スキップ", "spoken: story: the skip mode button, before its state, on or off"},

    // The battle choice, when it opens: its open answers, then the time.
    {"残り時間", "spoken: battle choice: before the seconds left to answer"},
    {"秒", "spoken: battle choice: after the number of seconds left"},
};

}  // namespace

// The span refers to the static table itself and stays valid for the whole program. Rows come in
// declaration order and are never sorted or filtered, so any two calls list the same texts in the
// same order.
std::span<const EngineText> EngineTexts() {
    return kTexts;
}

// The result is null in two cases: the original is not a row of the table, or the translation has
// nothing for it. Callers draw the original in both cases, and a non-null result points at text
// the translation keeps. The guard stops a hand-made catalog entry under "engine" from translating
// a text the table does not list.
const std::string* FindEngineText(const Translation& translation, std::string_view original) {
    // Each call scans the table from the top and compares each original with the argument as
    // string_view equality, which checks length and then bytes. The cost grows with the number of
    // rows, and the scan stops at the first match.
    const bool listed = std::any_of(std::begin(kTexts), std::end(kTexts),
                                    [&](const EngineText& t) { return t.original == original; });
    // The original is passed on unchanged as the msgid, so the key the catalog is asked for is
    // built from the same bytes the table holds.
    return listed ? translation.Find(kEngineContext, original) : nullptr;
}

}  // namespace translate
