#include "platform/message_box_gtk.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace qn::platform {
namespace {

// How many descriptors are held for GTK: a dialog opens one or two files at
// the most (an icon not seen before, a theme file).
constexpr std::size_t kReservedDescriptors = 4;

// The least width of a box, in pixels.
constexpr int kMinWidth = 320;

enum class GtkState { kUntried, kReady, kUnavailable };
GtkState g_state = GtkState::kUntried;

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
DescriptorReserve g_reserve;

// The reserve handed back to the system for the time of one box.
class ReserveLent {
 public:
  ReserveLent() { g_reserve.release(); }
  ~ReserveLent() { g_reserve.fill(); }
  ReserveLent(const ReserveLent&) = delete;
  ReserveLent& operator=(const ReserveLent&) = delete;
};

bool startGtk() {
  if (!displayNamed()) return false;
  // GTK's warnings and messages (a missing accessibility bus, a dialog with
  // no parent, theme trouble) are not the program's output: drop them all.
  g_log_set_writer_func(dropLogMessage, nullptr, nullptr);
  g_set_printerr_handler(dropPrintedText);
  g_set_print_handler(dropPrintedText);
  // The accessibility bridge would connect to a bus the program never uses.
  ::setenv("NO_AT_BRIDGE", "1", 1);
  if (gtk_init_check(nullptr, nullptr) == FALSE) return false;
  g_reserve.fill();
  return true;
}

// Appends the character U+00XX for `byte` in UTF-8.
void appendLatin1(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
}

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
      appendLatin1(out, byte);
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
void addIcon(GtkWidget* dialog, GtkMessageType type) {
  const char* name = iconName(type);
  if (name == nullptr) return;
  GtkWidget* text = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GtkWidget* row = gtk_widget_get_parent(text);
  if (row == nullptr || !GTK_IS_BOX(row)) return;
  GtkWidget* image = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk_widget_show(image);
  // The text stands beside the icon, not in the middle of the box.
  GList* labels = gtk_container_get_children(GTK_CONTAINER(text));
  for (GList* item = labels; item != nullptr; item = item->next) {
    GtkWidget* label = GTK_WIDGET(item->data);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    if (GTK_IS_LABEL(label)) gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  }
  g_list_free(labels);
}

// Handles every event GTK has waiting, after making sure the display has
// seen all requests made so far.
void drainEvents() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// One dialog, destroyed (and gone from the screen) when the guard goes.
class Dialog {
 public:
  explicit Dialog(GtkWidget* widget) : widget_(widget) {}
  ~Dialog() {
    gtk_widget_destroy(widget_);
    drainEvents();
  }
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  GtkWidget* widget() const { return widget_; }

 private:
  GtkWidget* widget_;
};

}  // namespace

bool gtkBoxesAvailable() {
  if (g_state == GtkState::kUntried) {
    g_state = startGtk() ? GtkState::kReady : GtkState::kUnavailable;
  }
  return g_state == GtkState::kReady;
}

int showGtkBox(std::string_view text, std::string_view title, std::uint32_t style) {
  const std::string body = utf8Text(text, true);
  const std::string caption = utf8Text(title, false);
  const GtkMessageType type = messageType(style);
  const ReserveLent lent;
  const Dialog dialog(
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", body.c_str()));
  addIcon(dialog.widget(), type);
  GtkWindow* window = GTK_WINDOW(dialog.widget());
  gtk_window_set_title(window, caption.c_str());
  // Wide enough for a title bar that shows the title.
  gtk_widget_set_size_request(dialog.widget(), kMinWidth, -1);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.widget()), GTK_RESPONSE_OK);
  // OK, Enter, Escape and the close button all end the run; which of them
  // closed the box is not reported.
  gtk_dialog_run(GTK_DIALOG(dialog.widget()));
  return 1;
}

}  // namespace qn::platform
