/*
 * Paints a fixed placeholder of the interface with cairo in a GTK drawing area: a flat background,
 * then each box from a table placed against the widget's current size. Boxes marked for a
 * repository are drawn only when the widget was made for one, a flag handed to the draw handler as
 * the signal's user data. Sizes are read on every draw, so resizing the window reflows the boxes.
 */
#include "platform/gtk/boot_screen.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarn::platform::gtk {
namespace {

// Colours as the page's boot screen shows them over its background.
struct Rgb {
  double r, g, b;
};
// Turns 0–255 channels into cairo's 0–1 range at compile time, so 132 becomes about 0.518.
constexpr Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
constexpr Rgb kBase = rgb(3, 2, 3);
constexpr Rgb kControl = rgb(14, 13, 14);
constexpr Rgb kControlLine = rgb(26, 25, 26);
constexpr Rgb kTab = rgb(22, 21, 22);
constexpr Rgb kField = rgb(2, 2, 2);
constexpr Rgb kLogo = rgb(132, 45, 128);
constexpr Rgb kPanelTop = rgb(14, 8, 14);
constexpr Rgb kPanelBottom = rgb(5, 2, 5);
constexpr Rgb kPanelLine = rgb(17, 16, 17);

enum class Fill { control, tab, field, logo, panel, rule };

// A box placed as the page's CSS places it: from the left (left, width), from the right
// (right, width), centred (width), or stretched (left and right); from the top with a height,
// or down to `bottom` from the window's lower edge.
struct Box {
  enum class Across { left, right, centre, stretch } across;
  double a, b;  // left/width, right/width, width/-, left/right
  double top, height, bottom;  // height < 0: stretched to `bottom`
  double radius;
  Fill fill;
  bool repository;  // drawn only when a repository is about to open
};

using A = Box::Across;
// Order matters, because later boxes paint over earlier ones: the rule, drawn last, lies on top of
// the second panel.
constexpr std::array<Box, 12> kBoxes = {{
    {A::left, 12, 24, 11, 22, 0, 6, Fill::logo, false},
    {A::left, 48, 98, 6, 32, 0, 9, Fill::tab, false},
    {A::left, 12, 99, 53, 30, 0, 7, Fill::control, true},
    {A::left, 117, 94, 53, 30, 0, 7, Fill::control, true},
    {A::centre, 381, 0, 52, 32, 0, 9, Fill::field, true},
    {A::right, 261, 86, 53, 30, 0, 7, Fill::control, true},
    {A::right, 172, 83, 53, 30, 0, 7, Fill::control, true},
    {A::right, 97, 70, 53, 30, 0, 7, Fill::control, true},
    {A::right, 12, 79, 53, 30, 0, 7, Fill::control, true},
    {A::left, 12, 248, 92, -1, 12, 12, Fill::panel, true},
    {A::stretch, 274, 12, 92, -1, 12, 12, Fill::panel, true},
    {A::stretch, 275, 13, 122, 1, 0, 0, Fill::rule, true},
}};

void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is capped at half the smaller side so the four arcs never overlap; a box 10 high
  // with radius 12 gets a radius of 5.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void set(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void draw_box(cairo_t* cr, const Box& box, double width, double height) {
  double x = 0, w = 0;
  switch (box.across) {
    case A::left: x = box.a, w = box.b; break;
    case A::right: x = width - box.a - box.b, w = box.b; break;
    // Centred boxes start on a whole pixel: in a 1000-wide window, the 381-wide field starts at
    // floor(619/2) = 309.
    case A::centre: x = std::floor((width - box.a) / 2), w = box.a; break;
    case A::stretch: x = box.a, w = width - box.a - box.b; break;
  }
  const double y = box.top;
  // A stretched height reaches down to `bottom` above the lower edge: a panel at top 92 with
  // bottom 12 in a 700-high window is 596 high.
  const double h = box.height >= 0 ? box.height : height - box.top - box.bottom;
  // A window too narrow or too short for a box leaves that box out rather than drawing it with a
  // negative size.
  if (w <= 0 || h <= 0) return;
  if (box.fill == Fill::rule) {
    set(cr, kPanelLine);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    return;
  }
  // The path is inset by half a pixel so the 1-pixel outline lands on whole pixels instead of
  // blurring across two.
  rounded(cr, x + 0.5, y + 0.5, w - 1, h - 1, box.radius);
  switch (box.fill) {
    case Fill::panel: {
      cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y, 0, y + h);
      cairo_pattern_add_color_stop_rgb(gradient, 0, kPanelTop.r, kPanelTop.g, kPanelTop.b);
      cairo_pattern_add_color_stop_rgb(gradient, 1, kPanelBottom.r, kPanelBottom.g, kPanelBottom.b);
      cairo_set_source(cr, gradient);
      // fill_preserve keeps the path so the outline can be stroked along the same shape
      // afterwards.
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(gradient);
      set(cr, kPanelLine);
      break;
    }
    // The logo is filled only, with no outline, so it returns before the stroke.
    case Fill::logo:
      set(cr, kLogo);
      cairo_fill(cr);
      return;
    case Fill::tab: set(cr, kTab), cairo_fill_preserve(cr), set(cr, kControlLine); break;
    case Fill::field: set(cr, kField), cairo_fill_preserve(cr), set(cr, kControlLine); break;
    default: set(cr, kControl), cairo_fill_preserve(cr), set(cr, kControlLine); break;
  }
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

gboolean draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  const bool repository = GPOINTER_TO_INT(data) != 0;
  const double width = gtk_widget_get_allocated_width(widget);
  const double height = gtk_widget_get_allocated_height(widget);
  set(cr, kBase);
  cairo_paint(cr);
  for (const Box& box : kBoxes)
    if (repository || !box.repository) draw_box(cr, box, width, height);
  return TRUE;
}

}  // namespace

GtkWidget* make_boot_screen(bool opens_repository) {
  GtkWidget* area = gtk_drawing_area_new();
  // The flag travels as a pointer-sized integer, so the handler shares and owns no memory.
  g_signal_connect(area, "draw", G_CALLBACK(draw), GINT_TO_POINTER(opens_repository ? 1 : 0));
  return area;
}

}  // namespace tarn::platform::gtk
