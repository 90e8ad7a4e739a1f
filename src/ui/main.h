// The main window: every setting of a run as a control, the Generate and Exit buttons, the
// colour page and the file, view, help and about buttons.
#ifndef QUORBEL_UI_MAIN_H_
#define QUORBEL_UI_MAIN_H_

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "build_features.h"
#include "core/Cone.h"
#include "core/types.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace quorbel {

class DialogRunner;
class Reporter;
class TAboutBox;
class ColorDialog;
class TErrorForm;
class FileDialog;
class HelpWindow;
class TInfoForm;
class TOvalButton;
class TSpinEdit;
class TrackBar;
class ViewWindow;
struct NamedLayout;

/// The window's dialogs, created after it and attached to it.
struct DialogForms {
  TInfoForm* InfoForm = nullptr;
  TErrorForm* ErrorForm = nullptr;
  TAboutBox* AboutBox = nullptr;
};

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 427;
  /// One row of check boxes on the "Options" page more than the design has room for: the
  /// "Web page" box's, in a build with the web page. The window and its pages grow by it
  /// downwards; nothing moves.
  static constexpr int kAddedRowHeight = QUORBEL_WEB ? 24 : 0;
  static constexpr int kClientHeight = 449 + kAddedRowHeight;

  /// Builds the window with every control at its design value. Every modal dialog and every
  /// program started goes through `runner`, which must outlive the window.
  explicit TForm1(DialogRunner& runner);
  ~TForm1() override;

  /// The dialogs shown by the handlers; the window does not own them.
  void SetDialogs(const DialogForms& forms) { forms_ = forms; }

  /// The run that Generate starts: GenerateWorld unless a test puts its own here. A failure of
  /// the platform is thrown as PlatformError.
  std::function<bool(const TGenSettings&, Reporter&)> RunGeneration;
  /// The flags of the last run that Generate started, cleared before each run; GenerateWorld
  /// fills them, a run put in by a test may.
  RunFlags LastRun;

  /// The settings of the last Generate, filled from the controls just before its run.
  TGenSettings Settings;

  // Handlers.
  void BitBtn1Click();  // Generate
  void Exit1Click();
  void BitBtn3Click();  // View
  void BitBtn4Click();  // About
  void BitBtn5Click();  // Help
  void BitBtn6Click();  // 3D View
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void OvalButton0Click();
  void OvalButton1Click();
  void TrackBarRed0Change();
  void TrackBarGreen0Change();
  void TrackBarBlue0Change();
  void TrackBarRed1Change();
  void TrackBarGreen1Change();
  void TrackBarBlue1Change();
  void WinRGBClick();

  /// Shows `color` as the start colour: the swatch, the three bars and the three number boxes.
  void ApplyColor0(std::int32_t color);
  /// The same for the end colour.
  void ApplyColor1(std::int32_t color);
  /// The colour values held by the start and the end swatch.
  std::int32_t StartColor() const;
  std::int32_t EndColor() const;

  // Outside the pages.
  QLabel* Label1;
  QLineEdit* EditInput;
  QToolButton* SpeedButton1;
  QLabel* Label2;
  QLineEdit* EditOutput;
  QToolButton* SpeedButton2;
  QPushButton* BitBtn1;
  QPushButton* BitBtn3;
  QPushButton* BitBtn6;
  QPushButton* BitBtn5;
  QPushButton* BitBtn4;
  QPushButton* BitBtn2;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QWidget* Functions;
  QWidget* TabSheet3;

  // "Options".
  QLineEdit* IncNode;
  QToolButton* SpeedButton4;
  QLineEdit* IncLeaf;
  QToolButton* SpeedButton3;
  QCheckBox* dispose;
  QRadioButton* Toggle_Click;
  QRadioButton* Toggle_Over;
  QCheckBox* rotate;
  QRadioButton* Rotate_Click;
  QRadioButton* Rotate_Over;
  TSpinEdit* SpinEdit1;
  QCheckBox* hud;
  QRadioButton* HUD_Click;
  QRadioButton* HUD_Over;
  QComboBox* SizeId;
  QCheckBox* connections;
  QCheckBox* Readable;
  QCheckBox* background;
  QLineEdit* EditBackground;
  QToolButton* SpeedButton5;
  QCheckBox* colorLeaf;
  /// Not in the design: ticked, Generate writes the web page showing the world beside it.
  QCheckBox* webPage = nullptr;  // null in a build without the web page

  // "Functions".
  QLineEdit* EditScale;
  QLineEdit* EditTransX;
  QLineEdit* EditTransY;
  QLineEdit* EditTransZ;
  TSpinEdit* PrecisionSpin;
  // Fills the four formula boxes with a layout's formulas; shows which layout they hold.
  QLabel* LayoutLabel;
  QComboBox* LayoutBox;

  // "Colors".
  TrackBar* TrackBarRed0;
  TrackBar* TrackBarGreen0;
  TrackBar* TrackBarBlue0;
  TOvalButton* OvalButton0;
  QLineEdit* EditRed0;
  QLineEdit* EditGreen0;
  QLineEdit* EditBlue0;
  TrackBar* TrackBarRed1;
  TrackBar* TrackBarGreen1;
  TrackBar* TrackBarBlue1;
  TOvalButton* OvalButton1;
  QLineEdit* EditRed1;
  QLineEdit* EditGreen1;
  QLineEdit* EditBlue1;
  QCheckBox* WinRGB;
  QCheckBox* StartColoringMin;

  // Dialogs of the window, one each for the whole program.
  std::unique_ptr<FileDialog> OpenDialog1;
  std::unique_ptr<FileDialog> SaveDialog1;
  std::unique_ptr<ColorDialog> ColorDialog1;
  /// The 3D view, made by the first press of 3D View.
  std::unique_ptr<ViewWindow> ViewForm;
  /// The help, made by the first press of Help or F1.
  std::unique_ptr<HelpWindow> HelpForm;

 private:
  void BuildOuter();
  void BuildOptionsPage();
  void BuildFunctionsPage();
  void BuildColorsPage();
  void SetFocusOrder();
  void ConnectHandlers();
  void ConnectColorHandlers();
  void ConnectLayoutHandlers();
  void ConnectViewHandlers();
  // The settings as the controls stand: what Generate runs with and the 3D view shows.
  TGenSettings ControlSettings() const;
  // Hands the four formulas to an open 3D view.
  void FormulaEditedForView();
  // The layout chosen in LayoutBox goes into the formula boxes.
  void LayoutBoxActivated(int index);
  // LayoutBox names the layout whose formulas the boxes hold, or none.
  void FormulaEdited();
  // Makes `layout` the layout of the next run.
  void ChooseLayout(const NamedLayout& layout);

  // Browse with OpenDialog1 on `filter_index` and `initial_dir`; the chosen name goes into `box`.
  void BrowseOpen(int filter_index, const char* initial_dir, QLineEdit* box);
  // One half of the colour page.
  struct ColorHalf;
  ColorHalf Half(int which) const;
  void ApplyColor(const ColorHalf& half, std::int32_t color);

  DialogRunner& runner_;
  DialogForms forms_;
  // The layout last chosen in LayoutBox, or last matched by the four formulas: formulas typed
  // over it keep it, as they keep the one that `conetree --layout` names.
  const NamedLayout* layout_;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_MAIN_H_
