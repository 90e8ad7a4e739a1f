// The "Colors" page of the main window: two colours, each held by its swatch and shown on three
// track bars and three number boxes.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/colordialog.h"
#include "ui/colorvalue.h"
#include "ui/formstyle.h"
#include "ui/main.h"
#include "ui/ovalbutton.h"
#include "ui/trackbar.h"

namespace quorbel {

namespace {

constexpr int kLetterPixels = 13;  // 10 points

QLineEdit* PlaceNumberBox(QWidget* page, const char* name, int x, int y, const QString& text) {
  auto* box = Place(new QLineEdit(text, page), name, x, y, 57, 21);
  box->setReadOnly(true);
  // Skipped by the Tab key, as the number boxes only show the colour.
  box->setFocusPolicy(Qt::ClickFocus);
  return box;
}

// Red, green and blue of `color` with one channel replaced; the other bits are kept.
std::int32_t WithRed(std::int32_t color, int p) { return (color / 256) * 256 + p; }
std::int32_t WithGreen(std::int32_t color, int p) {
  return color % 256 + p * 256 + (color / 65536) * 65536;
}
std::int32_t WithBlue(std::int32_t color, int p) {
  return color % 65536 + p * 65536 + (color / 16777216) * 16777216;
}

}  // namespace

struct TForm1::ColorHalf {
  TOvalButton* swatch;
  TrackBar* red;
  TrackBar* green;
  TrackBar* blue;
  QLineEdit* red_box;
  QLineEdit* green_box;
  QLineEdit* blue_box;
};

TForm1::ColorHalf TForm1::Half(int which) const {
  if (which == 0) {
    return {OvalButton0, TrackBarRed0, TrackBarGreen0, TrackBarBlue0,
            EditRed0,    EditGreen0,   EditBlue0};
  }
  return {OvalButton1, TrackBarRed1, TrackBarGreen1, TrackBarBlue1,
          EditRed1,    EditGreen1,   EditBlue1};
}

void TForm1::BuildColorsPage() {
  QWidget* page = TabSheet3;
  const TGenSettings design = DefaultSettings();
  const std::int32_t start =
      JoinColor(static_cast<int>(design.Red0), static_cast<int>(design.Green0),
                static_cast<int>(design.Blue0));
  const std::int32_t end = JoinColor(static_cast<int>(design.Red1), static_cast<int>(design.Green1),
                                     static_cast<int>(design.Blue1));
  const Channels s = SplitColor(start);
  const Channels e = SplitColor(end);

  PlaceLabel(page, "Label10", QStringLiteral(" R"), 8, 8, kLetterPixels);
  PlaceLabel(page, "Label11", QStringLiteral(" G"), 40, 9, kLetterPixels);
  PlaceLabel(page, "Label15", QStringLiteral(" B"), 72, 9, kLetterPixels);
  TrackBarRed0 = Place(new TrackBar(s.Red, page), "TrackBarRed0", 8, 24, 25, 150);
  TrackBarGreen0 = Place(new TrackBar(s.Green, page), "TrackBarGreen0", 40, 24, 24, 150);
  TrackBarBlue0 = Place(new TrackBar(s.Blue, page), "TrackBarBlue0", 72, 24, 23, 150);
  OvalButton0 = Place(new TOvalButton(start, page), "OvalButton0", 96, 144, 25, 25);
  PlaceLabel(page, "Label19", QStringLiteral(" R"), 8, 178, kLetterPixels);
  PlaceLabel(page, "Label20", QStringLiteral(" G"), 8, 202, kLetterPixels);
  PlaceLabel(page, "Label21", QStringLiteral(" B"), 8, 226, kLetterPixels);
  EditRed0 = PlaceNumberBox(page, "EditRed0", 32, 176, ChannelText(s.Red, false));
  EditGreen0 = PlaceNumberBox(page, "EditGreen0", 32, 200, ChannelText(s.Green, false));
  EditBlue0 = PlaceNumberBox(page, "EditBlue0", 32, 224, ChannelText(s.Blue, false));

  PlaceLabel(page, "Label16", QStringLiteral(" R"), 200, 9, kLetterPixels);
  PlaceLabel(page, "Label17", QStringLiteral(" G"), 232, 9, kLetterPixels);
  PlaceLabel(page, "Label18", QStringLiteral(" B"), 264, 9, kLetterPixels);
  TrackBarRed1 = Place(new TrackBar(e.Red, page), "TrackBarRed1", 200, 24, 25, 150);
  TrackBarGreen1 = Place(new TrackBar(e.Green, page), "TrackBarGreen1", 232, 24, 25, 150);
  TrackBarBlue1 = Place(new TrackBar(e.Blue, page), "TrackBarBlue1", 264, 24, 25, 150);
  OvalButton1 = Place(new TOvalButton(end, page), "OvalButton1", 176, 144, 25, 25);
  PlaceLabel(page, "Label22", QStringLiteral(" R"), 200, 178, kLetterPixels);
  PlaceLabel(page, "Label23", QStringLiteral(" G"), 200, 202, kLetterPixels);
  PlaceLabel(page, "Label24", QStringLiteral(" B"), 200, 226, kLetterPixels);
  EditRed1 = PlaceNumberBox(page, "EditRed1", 224, 176, ChannelText(e.Red, false));
  EditGreen1 = PlaceNumberBox(page, "EditGreen1", 224, 200, ChannelText(e.Green, false));
  EditBlue1 = PlaceNumberBox(page, "EditBlue1", 224, 224, ChannelText(e.Blue, false));

  WinRGB = PlaceCheck(page, "WinRGB", "&RGB values (range from 0 to 255)", false, 8, 256, 185);
  StartColoringMin = PlaceCheck(page, "StartColoringMin", "Coloring starts from &minimum size",
                                false, 8, 280, 185);
  // Nothing reads it: the leaf colouring has no such choice.
  StartColoringMin->setEnabled(false);
}

void TForm1::ConnectColorHandlers() {
  connect(OvalButton0, &TOvalButton::clicked, this, &TForm1::OvalButton0Click);
  connect(OvalButton1, &TOvalButton::clicked, this, &TForm1::OvalButton1Click);
  TrackBarRed0->OnChange = [this] { TrackBarRed0Change(); };
  TrackBarGreen0->OnChange = [this] { TrackBarGreen0Change(); };
  TrackBarBlue0->OnChange = [this] { TrackBarBlue0Change(); };
  TrackBarRed1->OnChange = [this] { TrackBarRed1Change(); };
  TrackBarGreen1->OnChange = [this] { TrackBarGreen1Change(); };
  TrackBarBlue1->OnChange = [this] { TrackBarBlue1Change(); };
  connect(WinRGB, &QCheckBox::toggled, this, &TForm1::WinRGBClick);
}

std::int32_t TForm1::StartColor() const { return OvalButton0->Color(); }
std::int32_t TForm1::EndColor() const { return OvalButton1->Color(); }

void TForm1::ApplyColor(const ColorHalf& half, std::int32_t color) {
  half.swatch->SetColor(color);
  const Channels c = SplitColor(color);
  half.red->SetPosition(c.Red);
  half.green->SetPosition(c.Green);
  half.blue->SetPosition(c.Blue);
  const bool whole = WinRGB->isChecked();
  half.red_box->setText(ChannelText(c.Red, whole));
  half.green_box->setText(ChannelText(c.Green, whole));
  half.blue_box->setText(ChannelText(c.Blue, whole));
}

void TForm1::ApplyColor0(std::int32_t color) { ApplyColor(Half(0), color); }
void TForm1::ApplyColor1(std::int32_t color) { ApplyColor(Half(1), color); }

void TForm1::TrackBarRed0Change() { ApplyColor0(WithRed(StartColor(), TrackBarRed0->Position())); }
void TForm1::TrackBarGreen0Change() {
  ApplyColor0(WithGreen(StartColor(), TrackBarGreen0->Position()));
}
void TForm1::TrackBarBlue0Change() {
  ApplyColor0(WithBlue(StartColor(), TrackBarBlue0->Position()));
}
void TForm1::TrackBarRed1Change() { ApplyColor1(WithRed(EndColor(), TrackBarRed1->Position())); }
void TForm1::TrackBarGreen1Change() {
  ApplyColor1(WithGreen(EndColor(), TrackBarGreen1->Position()));
}
void TForm1::TrackBarBlue1Change() { ApplyColor1(WithBlue(EndColor(), TrackBarBlue1->Position())); }

void TForm1::OvalButton0Click() {
  if (ColorDialog1->Execute()) ApplyColor0(ColorDialog1->Color());
}
void TForm1::OvalButton1Click() {
  if (ColorDialog1->Execute()) ApplyColor1(ColorDialog1->Color());
}

void TForm1::WinRGBClick() {
  ApplyColor0(StartColor());
  ApplyColor1(EndColor());
}

}  // namespace quorbel
