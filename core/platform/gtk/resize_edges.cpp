/*
 * Lets a frameless window be resized from inside its content widget. Pointer motion within the
 * edge band sets a resize cursor, and a primary press there hands the drag to the window manager.
 * Both handlers share one EdgeState per widget, made when they are attached and deleted when the
 * widget is destroyed.
 */
#include "platform/gtk/resize_edges.h"

#include <optional>

namespace tarn::platform::gtk {
namespace {

constexpr double kBand = 5;     // width of the band, in logical pixels
constexpr double kCorner = 16;  // how far from a corner the band resizes both ways

struct EdgeState {
  GtkWindow* window;
  // True while this code has put a resize cursor on the content, so moving away resets the cursor
  // once rather than on every motion event, leaving the page's own cursor alone.
  bool cursor_set = false;
};

// Gives the edge under a point in content coordinates, or nothing when it is off the band or
// resizing does not apply. Corners win: a band point within kCorner of a perpendicular edge
// resizes both ways. In 800×600 content, (3, 10) is west and near north, so NORTH_WEST; (3, 300)
// is WEST; (400, 598) is SOUTH.
std::optional<GdkWindowEdge> edge_at(GtkWidget* content, GtkWindow* window, double x, double y) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // A maximised, fullscreen or tiled window gets no band, so its edge pixels stay with the page.
  if (!gtk_window_get_resizable(window) || gtk_window_is_maximized(window) ||
      (gdk && (gdk_window_get_state(gdk) & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED))))
    return std::nullopt;
  const double w = gtk_widget_get_allocated_width(content);
  const double h = gtk_widget_get_allocated_height(content);
  const bool west = x < kBand, east = x >= w - kBand, north = y < kBand, south = y >= h - kBand;
  if (!west && !east && !north && !south) return std::nullopt;
  const bool near_west = x < kCorner, near_east = x >= w - kCorner;
  const bool near_north = y < kCorner, near_south = y >= h - kCorner;
  if ((north && near_west) || (west && near_north)) return GDK_WINDOW_EDGE_NORTH_WEST;
  if ((north && near_east) || (east && near_north)) return GDK_WINDOW_EDGE_NORTH_EAST;
  if ((south && near_west) || (west && near_south)) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if ((south && near_east) || (east && near_south)) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (north) return GDK_WINDOW_EDGE_NORTH;
  if (south) return GDK_WINDOW_EDGE_SOUTH;
  return west ? GDK_WINDOW_EDGE_WEST : GDK_WINDOW_EDGE_EAST;
}

const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH: return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
    case GDK_WINDOW_EDGE_WEST: return "w-resize";
    case GDK_WINDOW_EDGE_EAST: return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
  }
  return "default";
}

gboolean on_motion(GtkWidget* content, GdkEventMotion* event, gpointer data) {
  auto* state = static_cast<EdgeState*>(data);
  const auto edge = edge_at(content, state->window, event->x, event->y);
  GdkWindow* gdk = gtk_widget_get_window(content);
  if (edge) {
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(gdk), cursor_name(*edge));
    gdk_window_set_cursor(gdk, cursor);
    // The cursor may be null for an unknown name; setting null then falls back to the default
    // pointer.
    if (cursor) g_object_unref(cursor);
    state->cursor_set = true;
  } else if (state->cursor_set) {
    // The page sets its own pointer only when it changes; the plain arrow is what it shows
    // next to the window's edges.
    gdk_window_set_cursor(gdk, nullptr);
    state->cursor_set = false;
  }
  // FALSE lets the page still receive every motion event.
  return FALSE;
}

gboolean on_press(GtkWidget* content, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<EdgeState*>(data);
  // Only a single primary press starts a drag; the extra double- and triple-click events are
  // passed on.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  const auto edge = edge_at(content, state->window, event->x, event->y);
  if (!edge) return FALSE;
  gtk_window_begin_resize_drag(state->window, *edge, static_cast<int>(event->button), static_cast<int>(event->x_root),
                               static_cast<int>(event->y_root), event->time);
  // TRUE keeps the press that starts a resize from reaching the page.
  return TRUE;
}

}  // namespace

void add_resize_edges(GtkWindow* window, GtkWidget* content) {
  auto* state = new EdgeState{window};
  gtk_widget_add_events(content, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(content, "motion-notify-event", G_CALLBACK(on_motion), state);
  g_signal_connect(content, "button-press-event", G_CALLBACK(on_press), state);
  // The state lives exactly as long as the content widget whose handlers use it.
  g_signal_connect_swapped(content, "destroy", G_CALLBACK(+[](gpointer s) { delete static_cast<EdgeState*>(s); }),
                           state);
}

}  // namespace tarn::platform::gtk
