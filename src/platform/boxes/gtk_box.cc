#include "platform/boxes/gtk_box.h"

// GTK is reached through dlopen, so that a program that never shows a
// desktop box never loads it (nor the many libraries it needs): its casts
// are plain casts, and every call goes through the table below.
#define G_DISABLE_CAST_CHECKS
#include <dlfcn.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/boxes/latin1.h"
#include "platform/platform.h"

namespace qn::platform {
namespace {

// How many descriptors are held for GTK: a dialog opens one or two files at
// the most (an icon not seen before, a theme file).
constexpr std::size_t kReservedDescriptors = 4;

// The least width of a box, in pixels.
constexpr int kMinWidth = 320;

// The GTK functions the boxes call, loaded from libgtk-3 at GTK's start;
// each member has the type of the function of its name.
struct GtkApi {
#define QN_GTK_FUNCTIONS(X)              \
  X(gtk_init_check)                      \
  X(gtk_message_dialog_new)              \
  X(gtk_message_dialog_get_message_area) \
  X(gtk_widget_get_parent)               \
  X(gtk_image_new_from_icon_name)        \
  X(gtk_widget_set_valign)               \
  X(gtk_box_pack_start)                  \
  X(gtk_box_reorder_child)               \
  X(gtk_widget_show)                     \
  X(gtk_container_get_children)          \
  X(gtk_widget_set_halign)               \
  X(gtk_label_set_xalign)                \
  X(g_list_free)                         \
  X(gdk_display_get_default)             \
  X(gdk_display_sync)                    \
  X(gtk_events_pending)                  \
  X(gtk_main_iteration_do)               \
  X(gtk_widget_destroy)                  \
  X(gtk_window_set_title)                \
  X(gtk_widget_set_size_request)         \
  X(gtk_window_set_position)             \
  X(gtk_dialog_set_default_response)     \
  X(gtk_dialog_run)                      \
  X(gtk_dialog_response)                 \
  X(g_unix_fd_add)                       \
  X(g_source_remove)                     \
  X(g_log_set_writer_func)               \
  X(g_set_printerr_handler)              \
  X(g_set_print_handler)                 \
  X(gtk_box_get_type)                    \
  X(gtk_label_get_type)                  \
  X(g_type_check_instance_is_a)
#define QN_GTK_MEMBER(name) decltype(&::name) name = nullptr;
  QN_GTK_FUNCTIONS(QN_GTK_MEMBER)
#undef QN_GTK_MEMBER

  // Loads the library and every function; false when any is missing. The
  // library stays loaded to the end of the process.
  bool load() {
    void* library = ::dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
#define QN_GTK_LOAD(name)                                              \
  name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
  if (name == nullptr) return false;
    QN_GTK_FUNCTIONS(QN_GTK_LOAD)
#undef QN_GTK_LOAD
    return true;
  }
};
#undef QN_GTK_FUNCTIONS

GLogWriterOutput dropLogMessage(GLogLevelFlags, const GLogField*, gsize, gpointer) {
  return G_LOG_WRITER_HANDLED;
}
void dropPrintedText(const gchar*) {}

bool displayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Descriptors held for GTK's own use. A box may come when the program has
// taken every descriptor the process may have (the stop box after an open
// failed for want of one); GTK could then not open the files a dialog needs
// (icons, themes, fonts) and would end the process. So from GTK's start on a
// few descriptors are held, and given back for the time of each box.
class DescriptorReserve {
 public:
  DescriptorReserve() = default;
  ~DescriptorReserve() { release(); }
  DescriptorReserve(const DescriptorReserve&) = delete;
  DescriptorReserve& operator=(const DescriptorReserve&) = delete;

  // Takes descriptors until the reserve is full or the system has none left.
  void fill() {
    while (count_ < fds_.size()) {
      const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0) return;
      fds_[count_++] = fd;
    }
  }
  void release() {
    while (count_ > 0) ::close(fds_[--count_]);
  }

 private:
  std::array<int, kReservedDescriptors> fds_{};
  std::size_t count_ = 0;
};

// The reserve handed back to the system for the time of one box.
class ReserveLent {
 public:
  explicit ReserveLent(DescriptorReserve& reserve) : reserve_(reserve) { reserve_.release(); }
  ~ReserveLent() { reserve_.fill(); }
  ReserveLent(const ReserveLent&) = delete;
  ReserveLent& operator=(const ReserveLent&) = delete;

 private:
  DescriptorReserve& reserve_;
};

}  // namespace

// GTK once started: its functions and the descriptors held for it.
class GtkDesktop {
 public:
  // Loads and starts GTK; false when it cannot be.
  bool start();
  int show(std::string_view text, std::string_view title, std::uint32_t style, int wake);

 private:
  GtkApi gtk_;
  DescriptorReserve reserve_;
};

bool GtkDesktop::start() {
  if (!displayNamed() || !gtk_.load()) return false;
  // GTK's warnings and messages (a missing accessibility bus, a dialog with
  // no parent, theme trouble) are not the program's output: drop them all.
  gtk_.g_log_set_writer_func(dropLogMessage, nullptr, nullptr);
  gtk_.g_set_printerr_handler(dropPrintedText);
  gtk_.g_set_print_handler(dropPrintedText);
  // The accessibility bridge would connect to a bus the program never uses.
  ::setenv("NO_AT_BRIDGE", "1", 1);
  if (gtk_.gtk_init_check(nullptr, nullptr) == FALSE) return false;
  reserve_.fill();
  return true;
}

namespace {

// The text in UTF-8 with every CR, CR LF or LF as one line break, or as one
// blank when `breaks` is false.
std::string utf8Text(std::string_view text, bool breaks) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r' || byte == '\n') {
      if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += breaks ? '\n' : ' ';
    } else {
      appendLatin1AsUtf8(out, byte);
    }
  }
  return out;
}

GtkMessageType messageType(std::uint32_t style) {
  switch (style) {
    case kMbIconInformation:
      return GTK_MESSAGE_INFO;
    case kMbIconHand:
      return GTK_MESSAGE_ERROR;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

// The icon of a message type, from the icon theme; none for other types.
const char* iconName(GtkMessageType type) {
  switch (type) {
    case GTK_MESSAGE_INFO:
      return "dialog-information";
    case GTK_MESSAGE_ERROR:
      return "dialog-error";
    default:
      return nullptr;
  }
}

// GTK 3 message dialogs no longer draw an icon of their own: put it before
// the text, as a Windows message box has it.
void addIcon(const GtkApi& gtk, GtkWidget* dialog, GtkMessageType type) {
  const char* name = iconName(type);
  if (name == nullptr) return;
  GtkWidget* text = gtk.gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GtkWidget* row = gtk.gtk_widget_get_parent(text);
  if (row == nullptr || !gtk.g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(row),
                                                        gtk.gtk_box_get_type()))
    return;
  GtkWidget* image = gtk.gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
  gtk.gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk.gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk.gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk.gtk_widget_show(image);
  // The text stands beside the icon, not in the middle of the box.
  GList* labels = gtk.gtk_container_get_children(GTK_CONTAINER(text));
  for (GList* item = labels; item != nullptr; item = item->next) {
    GtkWidget* label = GTK_WIDGET(item->data);
    gtk.gtk_widget_set_halign(label, GTK_ALIGN_START);
    if (gtk.g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(label),
                                       gtk.gtk_label_get_type()))
      gtk.gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  }
  gtk.g_list_free(labels);
}

// Handles every event GTK has waiting, after making sure the display has
// seen all requests made so far.
void drainEvents(const GtkApi& gtk) {
  if (GdkDisplay* display = gtk.gdk_display_get_default()) gtk.gdk_display_sync(display);
  while (gtk.gtk_events_pending()) gtk.gtk_main_iteration_do(FALSE);
}

// One dialog, destroyed (and gone from the screen) when the guard goes.
class Dialog {
 public:
  Dialog(const GtkApi& gtk, GtkWidget* widget) : gtk_(gtk), widget_(widget) {}
  ~Dialog() {
    gtk_.gtk_widget_destroy(widget_);
    drainEvents(gtk_);
  }
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  GtkWidget* widget() const { return widget_; }

 private:
  const GtkApi& gtk_;
  GtkWidget* widget_;
};

// Ends a dialog's run, unanswered, once `wake` is readable: a source of
// GTK's main loop for the guard's lifetime. No source without a wake (-1).
class WakeWatch {
 public:
  WakeWatch(const GtkApi& gtk, GtkWidget* dialog, int wake) : gtk_(gtk), dialog_(dialog) {
    if (wake >= 0) source_ = gtk_.g_unix_fd_add(wake, G_IO_IN, &WakeWatch::woken, this);
  }
  ~WakeWatch() {
    if (source_ != 0) gtk_.g_source_remove(source_);
  }
  WakeWatch(const WakeWatch&) = delete;
  WakeWatch& operator=(const WakeWatch&) = delete;

  bool woke() const { return woke_; }

 private:
  static gboolean woken(gint, GIOCondition, gpointer data) {
    auto* watch = static_cast<WakeWatch*>(data);
    watch->woke_ = true;
    watch->source_ = 0;  // removed by returning G_SOURCE_REMOVE
    watch->gtk_.gtk_dialog_response(GTK_DIALOG(watch->dialog_), GTK_RESPONSE_NONE);
    return G_SOURCE_REMOVE;
  }

  const GtkApi& gtk_;
  GtkWidget* dialog_;
  guint source_ = 0;
  bool woke_ = false;
};

}  // namespace

int GtkDesktop::show(std::string_view text, std::string_view title, std::uint32_t style, int wake) {
  const std::string body = utf8Text(text, true);
  const std::string caption = utf8Text(title, false);
  const GtkMessageType type = messageType(style);
  const ReserveLent lent(reserve_);
  const Dialog dialog(gtk_, gtk_.gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type,
                                                        GTK_BUTTONS_OK, "%s", body.c_str()));
  addIcon(gtk_, dialog.widget(), type);
  GtkWindow* window = GTK_WINDOW(dialog.widget());
  gtk_.gtk_window_set_title(window, caption.c_str());
  // Wide enough for a title bar that shows the title.
  gtk_.gtk_widget_set_size_request(dialog.widget(), kMinWidth, -1);
  gtk_.gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_.gtk_dialog_set_default_response(GTK_DIALOG(dialog.widget()), GTK_RESPONSE_OK);
  // OK, Enter, Escape and the close button all end the run; which of them
  // closed the box is not reported. The wake ends it too, unanswered.
  const WakeWatch watch(gtk_, dialog.widget(), wake);
  gtk_.gtk_dialog_run(GTK_DIALOG(dialog.widget()));
  return watch.woke() ? 0 : 1;
}

std::unique_ptr<GtkDesktop, void (*)(GtkDesktop*)> startGtkDesktop() {
  std::unique_ptr<GtkDesktop, void (*)(GtkDesktop*)> desktop(new GtkDesktop,
                                                             [](GtkDesktop* d) { delete d; });
  if (!desktop->start()) desktop.reset();
  return desktop;
}

int showGtkBox(GtkDesktop& desktop, std::string_view text, std::string_view title,
               std::uint32_t style, int wake) {
  return desktop.show(text, title, style, wake);
}

}  // namespace qn::platform
