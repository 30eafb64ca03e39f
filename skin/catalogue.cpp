/*
 * Builds the objects that a skin names. createCatalogueObject finds the type in one table and
 * calls its create function, which reads the tags, fetches bitmaps from the skin context,
 * constructs the view and hands it to the editor. The background has to be built before the
 * controls, because it makes the frame that they are added to and supplies the default back image
 * of sliders and knobs. The create functions here return 1 when the object is dealt with and 0
 * when it fails; -1 is kept for a type that the table cannot serve.
 */
#include "skin/catalogue.h"

#include <cstdio>
#include <cstring>

#include "gui/cframe.h"
#include "gui/ckickbutton.h"
#include "gui/cknob.h"
#include "gui/conoffbutton.h"
#include "gui/cslider.h"
#include "gui/cswitch.h"
#include "platform/message_box.h"
#include "skin/displays.h"
#include "skin/meters.h"
#include "skin/object_reader.h"
#include "skin/skin_context.h"
#include "skin/skin_editor.h"
#include "skin/skin_geometry.h"
#include "skin/skin_names.h"
#include "skin/tags.h"
#include "skin/wizards.h"
#include "vst/audio_effect.h"

namespace {

constexpr const char* kBitmapNotFound = "Bitmap not found";
constexpr const char* kButtonBitmapNotFound = "NXSKIN: Bitmap not found";

// Each entry holds a type name, its create function and a list of its tags, where ? marks an
// optional tag and = gives its default. createSlider and the other functions below read their tags
// by name and not from this list, so a change to either has to be made in both.
const SkinObjectType kCatalogue[] = {
    {"CONSTANTS", [](SkinEditor&, const char*, TagList& tags, SkinContext& context) {
       return createConstants(tags, context);
     }, ""},
    {"background", createBackground,
     "filename"},
    {"update", createUpdateLink,
     "src dst"},
    {"slider", createSlider,
     "x y len id ?style=9 ?xoff=x ?yoff=y ?bitmap_bk bitmap_handle ?default ?hint ?unit"},
    {"knob", createKnob,
     "x y w h id ?stackbmp=n ?xoff=x ?yoff=y ?bitmap_bk ?bitmap_handle ?transparent ?default ?hint ?unit"},
    {"onoff", createOnOffButton,
     "x y id bitmap_handle ?default ?hint ?unit"},
    {"autodisp", createAutoDisplay,
     "x y w h id ?style=0 link ?bitmap_bk ?font=3 ?halign=1 ?txtface=0 ?transparent ?fontcolor ?backcolor ?framecolor ?shadowcolor"},
    {"display", createTextDisplay,
     "x y w h id ?style=0 ?bitmap_bk ?font=3 ?halign=1 ?txtface=0 ?transparent ?fontcolor ?backcolor ?framecolor ?shadowcolor"},
    {"anydisp", createHintDisplay,
     "x y w h ?style=0 ?bitmap_bk ?font=3 ?halign=1 ?txtface=0 ?transparent ?fontcolor ?backcolor ?framecolor ?shadowcolor ?idle"},
    {"optionmenu", createOptionMenu,
     "x y w h id ?style=0 ?bitmap_bk ?bitmap_bk_active ?font=3 ?halign=1 ?txtface=0 ?transparent ?fontcolor ?backcolor ?framecolor ?shadowcolor ?hint ?unit"},
    {"skinselector", createSkinSelector,
     "x y w h ?style=0 ?bitmap_bk ?bitmap_bk_active ?font=3 ?halign=1 ?txtface=0 ?transparent ?fontcolor ?backcolor ?framecolor ?shadowcolor"},
    {"vswitch", createVerticalSwitch,
     "x y id entries bitmap_handle ?default ?hint ?unit"},
    {"hswitch", createHorizontalSwitch,
     "x y id entries bitmap_handle ?default ?hint ?unit"},
    {"kick", createKickButton,
     "x y id bitmap_handle ?transparent"},
    {"about", createAbout,
     "x y w h bitmap_pop"},
    {"vumeter", createVuMeter,
     "x y id leds style bitmap_off bitmap_on"},
    {"wizard", createWizard,
     "x y w h ?style=0 source ?bitmap_bk ?bitmap_bk_active ?font=3 ?halign=1 ?txtface=0 ?transparent ?fontcolor ?backcolor ?framecolor ?shadowcolor"},
};

// The format must contain exactly one %s, which takes typeName. Text beyond 191 characters is cut
// off by snprintf.
void skinError(const char* format, const char* typeName) {
  char text[192];
  std::snprintf(text, sizeof(text), format, typeName);
  platform::showMessage("Skin Error", text, platform::MessageIcon::Error);
}

// Steps shared by every parameter control after it is constructed: added
// to the frame, given the parameter's value and its default value.
int finishControl(SkinEditor& editor, CControl* control, const char* typeName, TagList& tags, SkinContext& context) {
  // A control that the editor does not accept is not touched again here. For the rest, the
  // parameter's value is set only when the tag is a real parameter index, so that getParameter is
  // not asked for any other number; applyDefault runs in both cases.
  if (!editor.addObjectView(control, typeName)) return 0;
  const int32_t tag = control->getTag();
  if (editor.isParameterIndex(tag)) control->setValue(editor.getEffect()->getParameter(tag));
  applyDefault(typeName, tags, control, context);
  return 1;
}

// The tags of a push or on/off button: x, y, id and bitmap_handle, whose
// bitmap holds the two states one above the other. Null bitmap when a tag
// fails or the bitmap is not found (after the message).
struct ButtonTags {
  double x = 0.0;
  double y = 0.0;
  double id = 0.0;
  CBitmap* bitmap = nullptr;
};

ButtonTags readButtonTags(const char* typeName, TagList& tags, SkinContext& context) {
  ButtonTags button;
  ObjectTagReader read{typeName, tags, context};
  button.x = read.required("x");
  button.y = read.required("y");
  button.id = read.required("id");
  char handleName[128];
  // Returning early leaves bitmap null, so callers have a single test for both a failed tag and a
  // bitmap that was not found.
  if (!read.text("bitmap_handle", handleName)) return button;
  button.bitmap = lookupBitmap(context, handleName, kButtonBitmapNotFound);
  return button;
}

void applyTransparentFlag(CView* view, const char* typeName, TagList& tags) {
  char flag[128];
  // Without the tag the view keeps the setting it was constructed with; "n" differs from leaving
  // it out, as it turns transparency off explicitly.
  if (getTag(typeName, "transparent", tags, true, flag) == 1) view->setTransparency(skinFlag(flag));
}

int createSwitch(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context, bool vertical) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  const double x = read.required("x");
  const double y = read.required("y");
  const double id = read.required("id");
  const double entries = read.required("entries");
  char handleName[128];
  if (!read.text("bitmap_handle", handleName)) return 0;
  const int32_t n = skinCoordinate(entries);
  // Must come before the division by n below, which would otherwise divide by zero for entries=0.
  if (n < 1) {
    skinError("Object %s needs at least one entry", typeName);
    return 0;
  }
  CBitmap* handle = lookupBitmap(context, handleName, kBitmapNotFound);
  if (handle == nullptr) return 0;
  const int32_t left = skinCoordinate(x);
  const int32_t top = skinCoordinate(y);
  // The bitmap holds one image per entry, stacked vertically for both kinds of switch. A 24 x 90
  // bitmap with 3 entries gives images 30 high, so at x=10, y=20 the control covers 10, 20 to 34,
  // 50. Rows left over by the division belong to no image.
  const int32_t imageHeight = handle->getHeight() / n;
  const CRect size{left, top, left + handle->getWidth(), top + imageHeight};
  const int32_t tag = skinCoordinate(id);
  CControl* control = nullptr;
  if (vertical) {
    control = new CVerticalSwitch(size, &editor, tag, n, imageHeight, n, handle, CPoint{0, 0});
  } else {
    control = new CHorizontalSwitch(size, &editor, tag, n, imageHeight, n, handle, CPoint{0, 0});
  }
  return finishControl(editor, control, typeName, tags, context);
}

}  // namespace

std::span<const SkinObjectType> skinObjectTypes() { return kCatalogue; }

// Passes on the create function's own result. A null name, an unknown name and an entry without a
// function all give -1, which lets the caller tell an unknown type from an object that failed. The
// first matching entry wins.
int createCatalogueObject(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (typeName == nullptr) return -1;
  for (const SkinObjectType& type : kCatalogue) {
    if (sameSkinName(typeName, type.name)) {
      return type.create != nullptr ? type.create(editor, typeName, tags, context) : -1;
    }
  }
  return -1;
}

// The frame exists only after createBackground has run in the build pass, so a control placed
// before the background in a skin is refused here, after a message. Create functions call this
// first, before reading tags or constructing anything.
bool requireFrame(SkinEditor& editor, const char* typeName) {
  if (editor.getFrame() != nullptr) return true;
  reportMissingFrame(typeName);
  return false;
}

// The user has already been told when this returns null, so callers just give up without a second
// message. The title is the fixed text and the message is the missing bitmap's name.
CBitmap* lookupBitmap(SkinContext& context, const char* name, const char* notFoundTitle) {
  CBitmap* bitmap = context.findBitmap(name);
  if (bitmap == nullptr) platform::showMessage(notFoundTitle, name, platform::MessageIcon::None);
  return bitmap;
}

// Only the first character counts: "yes", "Y" and "1" are true, while "true", "on", an empty text
// and null are false.
bool skinFlag(const char* text) { return text != nullptr && (text[0] == 'y' || text[0] == 'Y' || text[0] == '1'); }

// Runs in two passes. The size pass only records the bitmap's dimensions with the editor and makes
// no frame; the build pass creates the frame, and with it the place for all later controls.
int createBackground(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  char fileName[128];
  // A background without a usable filename is passed over and does not count as a failure.
  if (getTag(typeName, "filename", tags, true, fileName) != 1) return 1;
  if (context.sizePass) {
    // Only the first background of a skin sizes the editor; the build pass
    // reports any later one.
    if (editor.hasSizeFromBackground()) return 1;
    CBitmap* bitmap = lookupBitmap(context, fileName, kBitmapNotFound);
    if (bitmap == nullptr) return 0;
    editor.setSizeFromBackground(bitmap->getWidth(), bitmap->getHeight());
    return 1;
  }
  if (editor.getFrame() != nullptr) {
    skinError("A second %s object was skipped: the skin has one background", typeName);
    return 0;
  }
  CBitmap* bitmap = lookupBitmap(context, fileName, kBitmapNotFound);
  if (bitmap == nullptr) return 0;
  // Kept on the editor because createSlider and createKnob use it as their back image when the
  // skin gives no bitmap_bk.
  editor.backgroundBitmap = bitmap;
  auto* frame = new CFrame(CRect{0, 0, bitmap->getWidth(), bitmap->getHeight()}, context.systemWindow, &editor,
                           editor.getFrameBackendFactory());
  frame->setBackground(bitmap);
  // From here on getFrame is not null, which opens the way for controls and makes a second
  // background fail the test above.
  editor.setFrame(frame);
  return 1;
}

int createUpdateLink(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  ObjectTagReader read{typeName, tags, context};
  const double source = read.required("src");
  const double target = read.required("dst");
  // Checked once after both reads, so no link with a missing end is appended. No frame is needed,
  // as a link is only a pair of numbers and not a view.
  if (!read.ok) return 0;
  editor.updateLinks.append(UpdateLink{skinCoordinate(source), skinCoordinate(target)});
  return 1;
}

int createSlider(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  const double x = read.required("x");
  const double y = read.required("y");
  const double len = read.required("len");
  const double id = read.required("id");
  const double style = read.optional("style", 9.0);
  // The offsets default to the slider's own position. With the skin's background as back image,
  // this picks out the part of it that lies under the slider.
  const double xoff = read.optionalOrFallback("xoff", x);
  const double yoff = read.optionalOrFallback("yoff", y);
  char backName[128];
  const bool hasBack = read.optionalText("bitmap_bk", backName);
  char handleName[128];
  if (!read.text("bitmap_handle", handleName)) return 0;

  CBitmap* back = editor.backgroundBitmap;
  // The assignment happens only when bitmap_bk was given; otherwise back stays the skin's
  // background. A named bitmap that is not found fails the object and does not fall back.
  if (hasBack && (back = lookupBitmap(context, backName, kBitmapNotFound)) == nullptr) return 0;
  CBitmap* handle = lookupBitmap(context, handleName, kBitmapNotFound);
  if (handle == nullptr) return 0;

  const int32_t styleBits = skinCoordinate(style);
  const double w = handle->getWidth();
  const double h = handle->getHeight();
  CRect size;
  int32_t minPos = 0;
  int32_t maxPos = 0;
  if ((styleBits & kVertical) != 0) {
    size = skinRect(x, y, w, len);
    minPos = skinCoordinate(y);
    // Positions are in frame coordinates and refer to the handle's leading edge, so the handle's
    // own size comes off the end. With y=50, len=120 and a handle 20 high the range is 50 to 150,
    // and at 150 the handle ends at 170, exactly y + len. The horizontal case does the same with x
    // and the width.
    maxPos = skinCoordinate(y + len - h);
  } else {
    size = skinRect(x, y, len, h);
    minPos = skinCoordinate(x);
    maxPos = skinCoordinate(x + len - w);
  }
  auto* slider = new CSlider(size, &editor, skinCoordinate(id), minPos, maxPos, handle, back,
                             CPoint{skinCoordinate(xoff), skinCoordinate(yoff)}, styleBits);
  return finishControl(editor, slider, typeName, tags, context);
}

int createKnob(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  const double x = read.required("x");
  const double y = read.required("y");
  const double w = read.required("w");
  const double h = read.required("h");
  const double id = read.required("id");
  // Tested here because all the tags that follow are optional.
  if (!read.ok) return 0;
  char stackText[128];
  const bool stacked = read.optionalText("stackbmp", stackText) && skinFlag(stackText);
  const double xoff = read.optionalOrFallback("xoff", x);
  const double yoff = read.optionalOrFallback("yoff", y);
  char backName[128];
  const bool hasBack = read.optionalText("bitmap_bk", backName);
  char handleName[128];
  const bool hasHandle = read.optionalText("bitmap_handle", handleName);

  CBitmap* back = editor.backgroundBitmap;
  if (hasBack && (back = lookupBitmap(context, backName, kBitmapNotFound)) == nullptr) return 0;
  CBitmap* handle = nullptr;
  // A knob may leave bitmap_handle out, but a handle that is named must exist.
  if (hasHandle && (handle = lookupBitmap(context, handleName, kBitmapNotFound)) == nullptr) return 0;

  const CRect size = skinRect(x, y, w, h);
  const CPoint offset{skinCoordinate(xoff), skinCoordinate(yoff)};
  const int32_t tag = skinCoordinate(id);
  CKnob* knob = nullptr;
  if (stacked) {
    const int32_t frameHeight = size.height();
    // The stacked form cuts its frames out of the handle image, so it cannot do without one. The
    // height test also protects the division below: a 40 x 400 image with h=40 gives 10 frames.
    if (handle == nullptr || frameHeight <= 0) {
      skinError("Object %s with stackbmp needs a bitmap_handle and a height above 0", typeName);
      return 0;
    }
    // A handle image shorter than one frame still makes a knob of one frame.
    const int32_t frames = handle->getHeight() / frameHeight;
    knob = new CAnimKnob(size, &editor, tag, frames > 0 ? frames : 1, frameHeight, handle, offset);
  } else {
    knob = new CKnob(size, &editor, tag, back, handle, offset);
  }
  applyTransparentFlag(knob, typeName, tags);
  return finishControl(editor, knob, typeName, tags, context);
}

int createOnOffButton(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  const ButtonTags t = readButtonTags(typeName, tags, context);
  if (t.bitmap == nullptr) return 0;
  // The two states are stacked, so the button covers half the bitmap's height: a 30 x 40 bitmap
  // makes a button of 30 x 20.
  const CRect size = skinRect(t.x, t.y, t.bitmap->getWidth(), t.bitmap->getHeight() / 2);
  auto* button = new COnOffButton(size, &editor, skinCoordinate(t.id), t.bitmap);
  return finishControl(editor, button, typeName, tags, context);
}

// The table needs a function of this signature for each type, so the two switch types differ only
// in the flag they pass to createSwitch.
int createVerticalSwitch(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  return createSwitch(editor, typeName, tags, context, true);
}

int createHorizontalSwitch(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  return createSwitch(editor, typeName, tags, context, false);
}

int createKickButton(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  const ButtonTags t = readButtonTags(typeName, tags, context);
  if (t.bitmap == nullptr) return 0;
  const int32_t imageHeight = t.bitmap->getHeight() / 2;
  const CRect size = skinRect(t.x, t.y, t.bitmap->getWidth(), imageHeight);
  auto* button = new CKickButton(size, &editor, skinCoordinate(t.id), imageHeight, t.bitmap, CPoint{0, 0});
  applyTransparentFlag(button, typeName, tags);
  // Added directly and not through finishControl, so a kick button takes neither a parameter value
  // nor a default when it is built.
  return editor.addObjectView(button, typeName) ? 1 : 0;
}
