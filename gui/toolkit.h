#pragma once
// The whole editor toolkit in one include.

#include "gui/aeffguieditor.h"
#include "gui/cbitmap.h"
#include "gui/ccontrol.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"
#include "gui/cknob.h"
#include "gui/ckickbutton.h"
#include "gui/conoffbutton.h"
#include "gui/coptionmenu.h"
#include "gui/cparamdisplay.h"
#include "gui/csplashscreen.h"
#include "gui/cslider.h"
#include "gui/cswitch.h"
#include "gui/cview.h"
#include "gui/cvumeter.h"
#include "gui/geometry.h"
