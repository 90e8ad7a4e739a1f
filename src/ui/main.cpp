#include "ui/main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <iterator>

#include "core/Cone.h"
#include "core/warnings.h"
#include "layout/layouts.h"
#include "platform/platform_error.h"
#include "ui/colordialog.h"
#include "ui/dialogrunner.h"
#include "ui/enterkey.h"
#include "ui/errorform.h"
#include "ui/filedialog.h"
#include "ui/formstyle.h"
#include "ui/helpwindow.h"
#include "ui/info.h"
#include "ui/ovalbutton.h"
#include "ui/pictures.h"
#include "ui/spinedit.h"
#include "ui/trackbar.h"
#include "ui/view3d/viewform.h"
#include "writer/webpage.h"

namespace quorbel {

namespace {

constexpr int kFileLabelPixels = 12;  // 9 points

QLineEdit* PlaceEdit(QWidget* parent, const char* name, const std::string& text, int x, int y,
                     int w, int h = 21) {
  return Place(new QLineEdit(QString::fromStdString(text), parent), name, x, y, w, h);
}

QToolButton* PlaceFolderButton(QWidget* parent, const char* name, int x, int y) {
  auto* button = Place(new QToolButton(parent), name, x, y, 23, 22);
  button->setIcon(Picture(PictureKind::kFolderTree));
  button->setIconSize(QSize(16, 16));
  // Tab reaches it like any button, so the file dialogs need no mouse.
  button->setFocusPolicy(Qt::StrongFocus);
  PressOnEnter(button);
  return button;
}

QPushButton* PlaceBitButton(QWidget* parent, const char* name, PictureKind picture,
                            const char* caption, int y) {
  return Place(new QPushButton(Picture(picture), QString::fromLatin1(caption), parent), name, 340,
               y, 75, 25);
}

// Two radio buttons without captions in a borderless panel of their own, so that each pair is a
// group; `left_on` chooses which one is on.
void PlaceRadioPair(QWidget* parent, const char* panel_name, int x, int y, const char* left_name,
                    QRadioButton*& left, const char* right_name, QRadioButton*& right,
                    bool left_on) {
  auto* panel = Place(new QFrame(parent), panel_name, x, y, 73, 17);
  panel->setFrameShape(QFrame::NoFrame);
  left = Place(new QRadioButton(panel), left_name, 8, 0, 17, 17);
  right = Place(new QRadioButton(panel), right_name, 48, 0, 17, 17);
  (left_on ? left : right)->setChecked(true);
  // Qt takes Tab from the other buttons of a group only when one of them gets the focus, and
  // leaves it on the focused one; until then Tab stops at both, the left one first, whichever
  // is on. Tab is to land on the button that is on, as the arrow keys then move both together.
  const auto tab_to_checked = [left, right] {
    for (QRadioButton* button : {left, right}) {
      button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
  };
  tab_to_checked();
  QObject::connect(left, &QRadioButton::toggled, panel, tab_to_checked);
  QObject::connect(right, &QRadioButton::toggled, panel, tab_to_checked);
}

// The warnings of the command line, one to a line, with the window's way out where it has one.
// A world's warning may begin with its file's name, which keeps its case.
QString WindowWarning(const TGenSettings& Settings, const WorldNotes& notes) {
  QStringList lines;
  QString shared = QString::fromStdString(SharedEventWarning(Settings));
  if (!shared.isEmpty()) {
    shared[0] = shared[0].toUpper();
    lines << QStringLiteral(
                 "Warning: %1. The other \"On Mouse\" button of \"Rotate Subtree\", or "
                 "\"Remove Subtree\" unticked, parts them.")
                 .arg(shared);
  }
  for (const std::string& warning : WorldWarnings(notes, Settings.OutputName)) {
    lines << QStringLiteral("Warning: %1.").arg(QString::fromStdString(warning));
  }
  for (const std::string& warning : PageIncludeWarnings(notes, Settings.WebPageName)) {
    lines << QStringLiteral("Warning: %1.").arg(QString::fromStdString(warning));
  }
  return lines.join('\n');
}

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

const char* EventName(const QRadioButton* click) {
  return click->isChecked() ? "isActive" : "isOver";
}

}  // namespace

TForm1::TForm1(DialogRunner& runner)
    : RunGeneration(
          [this](const TGenSettings& s, Reporter& r) { return GenerateWorld(s, r, &LastRun); }),
      runner_(runner),
      layout_(&Layouts().front()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kProductName));
  setWindowIcon(QIcon(ProgramPicture(32)));
  setFont(FormFont());
  // Every control has its fixed place, as designed: a window that could be resized would
  // only hide Generate and Exit or show empty space.
  setFixedSize(kClientWidth, kClientHeight);
  BuildOuter();
  BuildOptionsPage();
  BuildFunctionsPage();
  BuildColorsPage();
  SetFocusOrder();
  OpenDialog1 = std::make_unique<FileDialog>(
      FileDialog::Mode::kOpen, QStringLiteral("Text Files|*.txt|Inc Files|*.inc|All Files|*.*"),
      runner_, this);
  SaveDialog1 = std::make_unique<FileDialog>(
      FileDialog::Mode::kSave, QStringLiteral("VRML worlds|*.wrl|Inc files|*.inc|All Files|*.*"),
      runner_, this);
  ColorDialog1 = std::make_unique<ColorDialog>(runner_, this);
  ConnectHandlers();
}

TForm1::~TForm1() = default;

void TForm1::BuildOuter() {
  const TGenSettings design = DefaultSettings();
  Label1 = PlaceLabel(this, "Label1", QStringLiteral("&Input File"), 8, 8, kFileLabelPixels);
  EditInput = PlaceEdit(this, "EditInput", design.InputName, 8, 24, 281);
  SpeedButton1 = PlaceFolderButton(this, "SpeedButton1", 298, 24);
  Label2 = PlaceLabel(this, "Label2", QStringLiteral("Out&put File "), 8, 56, kFileLabelPixels);
  EditOutput = PlaceEdit(this, "EditOutput", design.OutputName, 8, 72, 281);
  SpeedButton2 = PlaceFolderButton(this, "SpeedButton2", 298, 72);
  Label1->setBuddy(EditInput);
  Label2->setBuddy(EditOutput);
  BitBtn1 = PlaceBitButton(this, "BitBtn1", PictureKind::kCogWheel, "&Generate", 133);
  BitBtn3 = PlaceBitButton(this, "BitBtn3", PictureKind::kVideoCamera, "&View", 181);
  BitBtn6 = Place(new QPushButton(QIcon(ProgramPicture(16)), QStringLiteral("&3D View"), this),
                  "BitBtn6", 340, 225, 75, 25);
  BitBtn5 = PlaceBitButton(this, "BitBtn5", PictureKind::kQuestionMark, "&Help", 269);
  BitBtn4 = PlaceBitButton(this, "BitBtn4", PictureKind::kOpenBook, "&About", 317);
  BitBtn2 = PlaceBitButton(this, "BitBtn2", PictureKind::kOpenDoor, "E&xit", 416);
  // A window is no dialog, so Enter presses a focused button only when it is told to.
  for (QPushButton* button : {BitBtn1, BitBtn3, BitBtn6, BitBtn5, BitBtn4, BitBtn2}) {
    button->setAutoDefault(true);
  }
  PageControl1 = Place(new QTabWidget(this), "PageControl1", 8, 112, 313, 329 + kAddedRowHeight);
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  Functions = new QWidget;
  Functions->setObjectName(QStringLiteral("Functions"));
  TabSheet3 = new QWidget;
  TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
  PageControl1->addTab(TabSheet1, QStringLiteral("&Options"));
  PageControl1->addTab(Functions, QStringLiteral("&Functions"));
  PageControl1->addTab(TabSheet3, QStringLiteral("&Colors"));
  PageControl1->setCurrentIndex(0);
}

void TForm1::BuildOptionsPage() {
  const TGenSettings design = DefaultSettings();
  QWidget* page = TabSheet1;
  QLabel* node_label = PlaceLabel(page, "Label3", QStringLiteral("&Node"), 16, 24);
  IncNode = PlaceEdit(page, "IncNode", design.NodeIncName, 49, 20, 200);
  SpeedButton4 = PlaceFolderButton(page, "SpeedButton4", 258, 19);
  QLabel* leaf_label = PlaceLabel(page, "Label4", QStringLiteral("&Leaf"), 16, 56);
  IncLeaf = PlaceEdit(page, "IncLeaf", design.LeafIncName, 48, 52, 201);
  SpeedButton3 = PlaceFolderButton(page, "SpeedButton3", 258, 51);
  node_label->setBuddy(IncNode);
  leaf_label->setBuddy(IncLeaf);
  PlaceLabel(page, "Label14", QStringLiteral("On Mouse"), 154, 88);
  PlaceLabel(page, "Label12", QStringLiteral("- Click"), 144, 104);
  PlaceLabel(page, "Label13", QStringLiteral("- Over"), 184, 104);

  dispose = PlaceCheck(page, "dispose", "&Remove Subtree", design.Dispose, 16, 128, 105);
  PlaceRadioPair(page, "Panel1", 144, 128, "Toggle_Click", Toggle_Click, "Toggle_Over", Toggle_Over,
                 design.ToggleEvent == "isActive");
  rotate = PlaceCheck(page, "rotate", "Ro&tate Subtree", design.Rotate, 16, 152, 97);
  PlaceRadioPair(page, "Panel2", 144, 152, "Rotate_Click", Rotate_Click, "Rotate_Over", Rotate_Over,
                 design.RotateEvent == "isActive");
  SpinEdit1 =
      Place(new TSpinEdit(10, 999, 10, static_cast<int>(design.RotateSpeed * 100 + 0.5), page),
            "SpinEdit1", 232, 149, 49, 22);
  hud = PlaceCheck(page, "hud", "Head &Up Display", design.Hud, 16, 176, 121);
  PlaceRadioPair(page, "Panel3", 144, 176, "HUD_Click", HUD_Click, "HUD_Over", HUD_Over,
                 design.HudEvent == "isActive");
  SizeId = Place(new QComboBox(page), "SizeId", 232, 174, 49, 21);
  SizeId->setEditable(true);
  SizeId->setInsertPolicy(QComboBox::NoInsert);
  // Typed text stays exactly as typed: no completion from the list.
  SizeId->setCompleter(nullptr);
  SizeId->addItems(
      {QStringLiteral("Bit"), QStringLiteral("Byte"), QStringLiteral("KB"), QStringLiteral("MB")});
  SizeId->setCurrentIndex(-1);
  SizeId->setEditText(QString::fromStdString(design.SizeUnit));
  connections =
      PlaceCheck(page, "connections", "&Show Connections", design.Connections, 16, 200, 113);
  Readable = PlaceCheck(page, "Readable", "Readable VR&ML", design.Readable, 16, 224, 113);
  background = PlaceCheck(page, "background", "&Background", design.Background, 16, 248, 97);
  EditBackground = PlaceEdit(page, "EditBackground", design.BackgroundIncName, 112, 246, 137);
  SpeedButton5 = PlaceFolderButton(page, "SpeedButton5", 258, 246);
  colorLeaf = PlaceCheck(page, "colorLeaf", "Color L&eafs", design.ColorLeaf, 16, 272, 81);
#if QUORBEL_WEB  // a build without X_ITE's files has no web page (cmake/WebPage.cmake)
  webPage = PlaceCheck(page, "webPage", "&Web page", false, 16, 296, 81);
#endif
}

void TForm1::BuildFunctionsPage() {
  const TGenSettings design = DefaultSettings();
  QWidget* page = Functions;
  QLabel* scale_label =
      PlaceLabel(page, "Label5", QStringLiteral("&Scale of next level:   ( #1 )"), 24, 24);
  EditScale = PlaceEdit(page, "EditScale", design.ScaleText, 24, 40, 257);
  QLabel* x_label =
      PlaceLabel(page, "Label6", QStringLiteral("X t&ranslation    ( #1 #2 )"), 24, 72);
  EditTransX = PlaceEdit(page, "EditTransX", design.TransXText, 24, 88, 257);
  QLabel* y_label =
      PlaceLabel(page, "Label7", QStringLiteral("&Y translation    ( #1 #2 #3 )"), 24, 120);
  EditTransY = PlaceEdit(page, "EditTransY", design.TransYText, 24, 136, 257);
  QLabel* z_label =
      PlaceLabel(page, "Label8", QStringLiteral("&Z translation    ( #1 #2 #3 )"), 24, 168);
  EditTransZ = PlaceEdit(page, "EditTransZ", design.TransZText, 24, 184, 257);
  QLabel* precision_label = PlaceLabel(page, "Label9", QStringLiteral("Pr&ecicion"), 24, 224);
  PrecisionSpin =
      Place(new TSpinEdit(0, 10, 1, design.Precision, page), "PrecisionSpin", 24, 240, 49, 22);
  LayoutLabel = PlaceLabel(page, "LayoutLabel", QStringLiteral("Layou&t"), 104, 224);
  LayoutBox = Place(new QComboBox(page), "LayoutBox", 104, 240, 177, 22);
  scale_label->setBuddy(EditScale);
  x_label->setBuddy(EditTransX);
  y_label->setBuddy(EditTransY);
  z_label->setBuddy(EditTransZ);
  precision_label->setBuddy(PrecisionSpin);
  LayoutLabel->setBuddy(LayoutBox);
  for (const NamedLayout& layout : Layouts()) {
    LayoutBox->addItem(QString::fromUtf8(layout.Name.data(), static_cast<int>(layout.Name.size())));
    LayoutBox->setItemData(
        LayoutBox->count() - 1,
        QString::fromUtf8(layout.Description.data(), static_cast<int>(layout.Description.size())),
        Qt::ToolTipRole);
  }
  LayoutBox->setCurrentIndex(0);
  ChooseLayout(Layouts().front());
}

void TForm1::ChooseLayout(const NamedLayout& layout) {
  layout_ = &layout;
  // Shown when the boxes hold formulas of the user's own, typed over those of the layout.
  LayoutBox->setPlaceholderText(
      QStringLiteral("%1 + own formulas")
          .arg(QString::fromUtf8(layout.Name.data(), static_cast<qsizetype>(layout.Name.size()))));
}

void TForm1::ConnectLayoutHandlers() {
  connect(LayoutBox, &QComboBox::activated, this, &TForm1::LayoutBoxActivated);
  for (QLineEdit* box : {EditScale, EditTransX, EditTransY, EditTransZ}) {
    connect(box, &QLineEdit::textChanged, this, &TForm1::FormulaEdited);
  }
}

void TForm1::LayoutBoxActivated(int index) {
  if (index < 0 || index >= static_cast<int>(Layouts().size())) return;
  const NamedLayout& layout = Layouts()[static_cast<std::size_t>(index)];
  const auto text = [](std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
  };
  EditScale->setText(text(layout.ScaleText));
  EditTransX->setText(text(layout.TransXText));
  EditTransY->setText(text(layout.TransYText));
  EditTransZ->setText(text(layout.TransZText));
  ChooseLayout(layout);
}

void TForm1::FormulaEdited() {
  TGenSettings formulas;
  formulas.ScaleText = Text(EditScale);
  formulas.TransXText = Text(EditTransX);
  formulas.TransYText = Text(EditTransY);
  formulas.TransZText = Text(EditTransZ);
  const NamedLayout* layout = LayoutOf(formulas);
  LayoutBox->setCurrentIndex(layout == nullptr ? -1 : static_cast<int>(layout - Layouts().data()));
  if (layout != nullptr) ChooseLayout(*layout);
}

void TForm1::SetFocusOrder() {
  // The design's order outside the pages, each browse button after its box; on the pages,
  // reading order: top to bottom, and left to right along a row. Of a radio pair Tab stops at
  // the button that is on. Only the page in front takes the focus.
  QWidget* const order[] = {
      EditInput,      SpeedButton1,  EditOutput,    SpeedButton2,    BitBtn1,
      BitBtn3,        BitBtn6,       BitBtn5,       BitBtn4,         BitBtn2,
      PageControl1,   IncNode,       SpeedButton4,  IncLeaf,         SpeedButton3,
      dispose,        Toggle_Click,  Toggle_Over,   rotate,          Rotate_Click,
      Rotate_Over,    SpinEdit1,     hud,           HUD_Click,       HUD_Over,
      SizeId,         connections,   Readable,      background,      EditBackground,
      SpeedButton5,   colorLeaf,     webPage,       EditScale,       EditTransX,
      EditTransY,     EditTransZ,    PrecisionSpin, LayoutBox,       TrackBarRed0,
      TrackBarGreen0, TrackBarBlue0, OvalButton0,   OvalButton1,     TrackBarRed1,
      TrackBarGreen1, TrackBarBlue1, WinRGB,        StartColoringMin};
  QWidget* previous = nullptr;
  for (QWidget* widget : order) {
    if (widget == nullptr) continue;  // a control this build has not
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

void TForm1::ConnectHandlers() {
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::Exit1Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TForm1::BitBtn5Click);
  auto* help_key = new QShortcut(QKeySequence::HelpContents, this);
  connect(help_key, &QShortcut::activated, this, &TForm1::BitBtn5Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
  ConnectColorHandlers();
  ConnectLayoutHandlers();
  ConnectViewHandlers();
}

void TForm1::ConnectViewHandlers() {
  connect(BitBtn6, &QPushButton::clicked, this, &TForm1::BitBtn6Click);
  for (QLineEdit* box : {EditScale, EditTransX, EditTransY, EditTransZ}) {
    connect(box, &QLineEdit::textChanged, this, &TForm1::FormulaEditedForView);
  }
}

TGenSettings TForm1::ControlSettings() const {
  TGenSettings s = DefaultSettings();
  s.NodeIncName = Text(IncNode);
  s.LeafIncName = Text(IncLeaf);
  s.BackgroundIncName = Text(EditBackground);
  s.InputName = Text(EditInput);
  s.OutputName = Text(EditOutput);
  s.Background = background->isChecked();
  s.Connections = connections->isChecked();
  s.Dispose = dispose->isChecked();
  s.Hud = hud->isChecked();
  s.Rotate = rotate->isChecked();
  s.Readable = Readable->isChecked();
  s.ScaleText = Text(EditScale);
  s.TransXText = Text(EditTransX);
  s.TransYText = Text(EditTransY);
  s.TransZText = Text(EditTransZ);
  s.Layout = layout_->Name;
  s.SizeUnit = SizeId->currentText().toStdString();
  s.RotateSpeed = SpinEdit1->Value() / 100.0;
  s.ColorLeaf = colorLeaf->isChecked();
  const Channels start = SplitColor(StartColor());
  const Channels end = SplitColor(EndColor());
  s.Red0 = start.Red;
  s.Red1 = end.Red;
  s.Green0 = start.Green;
  s.Green1 = end.Green;
  s.Blue0 = start.Blue;
  s.Blue1 = end.Blue;
  s.ToggleEvent = EventName(Toggle_Click);
  s.HudEvent = EventName(HUD_Click);
  s.RotateEvent = EventName(Rotate_Click);
  // The box holds 0 to 10 once the focus has left it, which pressing Generate makes happen.
  s.Precision = static_cast<std::uint8_t>(PrecisionSpin->Value());
  s.WebPageName = webPage != nullptr && webPage->isChecked() ? WebPageNameFor(s.OutputName) : "";
  return s;
}

void TForm1::BitBtn6Click() {
  if (ViewForm == nullptr) {
    ViewForm = std::make_unique<ViewWindow>();
    // The program ends with its main window, whether the view is open or not.
    ViewForm->setAttribute(Qt::WA_QuitOnClose, false);
  }
  ViewForm->ShowDescription(ControlSettings());
  ViewForm->show();
  ViewForm->raise();
  ViewForm->activateWindow();
}

void TForm1::FormulaEditedForView() {
  if (ViewForm == nullptr || !ViewForm->isVisible()) return;
  ViewForm->EditFormulas(
      {EditScale->text(), EditTransX->text(), EditTransY->text(), EditTransZ->text()});
}

void TForm1::BitBtn1Click() {
  Settings = ControlSettings();

  LastRun = {};
  try {
    if (!RunGeneration(Settings, *forms_.ErrorForm)) return;
  } catch (const PlatformError& failure) {
    // The run has closed its files and freed its tree; the window stays as it is.
    runner_.ShowMessage(this, QString::fromLatin1(kProductName),
                        QString::fromStdString(failure.what()), true);
    return;
  }
  // The run frees its tree, so the view reads the description again for itself.
  if (ViewForm != nullptr && ViewForm->isVisible()) ViewForm->ShowDescription(Settings);
  forms_.InfoForm->SetWarning(WindowWarning(Settings, LastRun.World));
  CenterOnScreen(forms_.InfoForm);
  runner_.Exec(*forms_.InfoForm);
  // The page is written all the same; the user learns why it may seem to hang.
  if (!Settings.WebPageName.empty() && LastRun.NodeCount > kSlowWebPageNodes) {
    runner_.ShowMessage(this, QStringLiteral("Web page"),
                        QStringLiteral("%1 shows %2 nodes; browsers load a world of more than %3 "
                                       "nodes slowly.")
                            .arg(QString::fromStdString(Settings.WebPageName))
                            .arg(LastRun.NodeCount)
                            .arg(kSlowWebPageNodes),
                        false);
  }
}

void TForm1::Exit1Click() { runner_.Quit(); }

}  // namespace quorbel
