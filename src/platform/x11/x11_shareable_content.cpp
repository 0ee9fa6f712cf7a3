#include <unistd.h>
#include <xcb/randr.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstring>
#include <set>

#include "platform/x11/edid.h"
#include "platform/x11/x11_shareable_content.h"
#include "platform/x11/xcb_connection.h"

namespace brimlet::platform {
namespace {

using x11::reply;

struct Atoms {
  xcb_atom_t clientListStacking, clientList, wmState, netWmName, utf8String, wmName, wmClass,
      netWmPid, supportingWmCheck, windowType, typeDock, typeDesktop;

  explicit Atoms(xcb_connection_t* c)
      : clientListStacking(x11::internAtom(c, "_NET_CLIENT_LIST_STACKING")),
        clientList(x11::internAtom(c, "_NET_CLIENT_LIST")),
        wmState(x11::internAtom(c, "WM_STATE")),
        netWmName(x11::internAtom(c, "_NET_WM_NAME")),
        utf8String(x11::internAtom(c, "UTF8_STRING")),
        wmName(XCB_ATOM_WM_NAME),
        wmClass(XCB_ATOM_WM_CLASS),
        netWmPid(x11::internAtom(c, "_NET_WM_PID")),
        supportingWmCheck(x11::internAtom(c, "_NET_SUPPORTING_WM_CHECK")),
        windowType(x11::internAtom(c, "_NET_WM_WINDOW_TYPE")),
        typeDock(x11::internAtom(c, "_NET_WM_WINDOW_TYPE_DOCK")),
        typeDesktop(x11::internAtom(c, "_NET_WM_WINDOW_TYPE_DESKTOP")) {}
};

bool hasProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  const auto answer =
      reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            xcb_get_property_reply);
  return answer && answer->type != XCB_NONE;
}

std::optional<std::string> edidName(xcb_connection_t* c, xcb_randr_output_t output) {
  const xcb_atom_t edid = x11::internAtom(c, "EDID");
  if (edid == XCB_NONE) return std::nullopt;
  const auto answer = reply(
      c, xcb_randr_get_output_property(c, output, edid, XCB_GET_PROPERTY_TYPE_ANY, 0, 128, 0, 0),
      xcb_randr_get_output_property_reply);
  if (!answer || answer->format != 8) return std::nullopt;
  const std::uint8_t* bytes = xcb_randr_get_output_property_data(answer.get());
  return x11::monitorNameFromEdid(std::span(
      bytes, static_cast<std::size_t>(xcb_randr_get_output_property_data_length(answer.get()))));
}

std::vector<ShareableDisplay> displays(xcb_connection_t* c, xcb_window_t root) {
  std::vector<ShareableDisplay> found;
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  if (randr != nullptr && randr->present) {
    const auto version = reply(c, xcb_randr_query_version(c, 1, 5), xcb_randr_query_version_reply);
    if (version && (version->major_version > 1 || version->minor_version >= 5)) {
      if (const auto monitors =
              reply(c, xcb_randr_get_monitors(c, root, 1), xcb_randr_get_monitors_reply)) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
             xcb_randr_monitor_info_next(&it)) {
          const xcb_randr_monitor_info_t* monitor = it.data;
          // A display is named by its monitor's first output, an id that
          // stays while the server runs (see ContentFilter).
          if (xcb_randr_monitor_info_outputs_length(monitor) < 1) continue;
          ShareableDisplay display;
          display.displayID = xcb_randr_monitor_info_outputs(monitor)[0];
          display.name = edidName(c, display.displayID);
          if (std::string name = x11::atomName(c, monitor->name); !display.name && !name.empty()) {
            display.name = std::move(name);  // the connector, as "HDMI-1"
          }
          display.frame = QRect(monitor->x, monitor->y, monitor->width, monitor->height);
          if (monitor->primary) {
            found.insert(found.begin(), std::move(display));
          } else {
            found.push_back(std::move(display));
          }
        }
      }
    }
  }
  if (found.empty()) {
    // Without RandR monitors the whole screen is the one display.
    if (const auto geometry = reply(c, xcb_get_geometry(c, root), xcb_get_geometry_reply)) {
      found.push_back(
          ShareableDisplay{0, std::nullopt, QRect(0, 0, geometry->width, geometry->height)});
    }
  }
  return found;
}

// A window manager puts WM_STATE on the client windows it manages, inside
// the frames it makes: one level down is as deep as frames go.
std::optional<xcb_window_t> clientOf(xcb_connection_t* c, xcb_window_t window, const Atoms& atoms) {
  if (hasProperty(c, window, atoms.wmState)) return window;
  const auto tree = reply(c, xcb_query_tree(c, window), xcb_query_tree_reply);
  if (!tree) return std::nullopt;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
    if (hasProperty(c, children[i], atoms.wmState)) return children[i];
  }
  return std::nullopt;
}

// Front to back.
std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* c, xcb_window_t root,
                                          const Atoms& atoms) {
  std::vector<std::uint32_t> list =
      x11::cardinalProperty(c, root, atoms.clientListStacking, XCB_ATOM_WINDOW);
  if (list.empty()) list = x11::cardinalProperty(c, root, atoms.clientList, XCB_ATOM_WINDOW);
  if (!list.empty()) return std::vector<xcb_window_t>(list.rbegin(), list.rend());

  // No EWMH window manager: the mapped children of the root that a window
  // manager manages, or, with none running, those that name an application.
  const bool windowManager = hasProperty(c, root, atoms.supportingWmCheck);
  std::vector<xcb_window_t> found;
  const auto tree = reply(c, xcb_query_tree(c, root), xcb_query_tree_reply);
  if (!tree) return found;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
    const auto attributes =
        reply(c, xcb_get_window_attributes(c, children[i]), xcb_get_window_attributes_reply);
    if (!attributes || attributes->override_redirect ||
        attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
      continue;
    }
    if (const std::optional<xcb_window_t> client = clientOf(c, children[i], atoms)) {
      found.push_back(*client);
    } else if (!windowManager && hasProperty(c, children[i], atoms.wmClass)) {
      found.push_back(children[i]);
    }
  }
  return found;
}

std::optional<std::string> windowTitle(xcb_connection_t* c, xcb_window_t window,
                                       const Atoms& atoms) {
  if (std::optional<std::string> title = x11::textProperty(c, window, atoms.netWmName)) {
    return title;
  }
  // WM_NAME is Latin-1 text (STRING) in all but exotic cases.
  if (std::optional<std::string> title = x11::textProperty(c, window, atoms.wmName)) {
    return QString::fromLatin1(title->data(), static_cast<qsizetype>(title->size())).toStdString();
  }
  return std::nullopt;
}

std::optional<std::string> applicationName(xcb_connection_t* c, xcb_window_t window,
                                           const Atoms& atoms) {
  // WM_CLASS holds the instance and then the class name, each ended by NUL.
  if (std::optional<std::string> classes = x11::textProperty(c, window, atoms.wmClass)) {
    const std::size_t end = classes->find('\0');
    if (end != std::string::npos && end + 1 < classes->size()) {
      std::string name = classes->substr(end + 1);
      if (const std::size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
      if (!name.empty()) return name;
    }
    if (end != 0 && !classes->empty()) return classes->substr(0, end);
  }
  const std::vector<std::uint32_t> pid =
      x11::cardinalProperty(c, window, atoms.netWmPid, XCB_ATOM_CARDINAL);
  if (!pid.empty()) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.front()));
    if (comm.open(QIODevice::ReadOnly)) {
      const QByteArray name = comm.readAll().trimmed();
      if (!name.isEmpty()) return name.toStdString();
    }
  }
  return std::nullopt;
}

bool isPanel(xcb_connection_t* c, xcb_window_t window, const Atoms& atoms) {
  for (const std::uint32_t type :
       x11::cardinalProperty(c, window, atoms.windowType, XCB_ATOM_ATOM)) {
    if (type == atoms.typeDock || type == atoms.typeDesktop) return true;
  }
  return false;
}

// Converts a ZPixmap of 32 bits per pixel, the layout of every true-colour
// visual of depth 24 or 32 on this machine's servers.
QImage imageOf(xcb_connection_t* c, xcb_drawable_t drawable, QRect area, QSize bound) {
  if (area.isEmpty()) return {};
  const auto answer = reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(area.x()),
                    static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                    static_cast<std::uint16_t>(area.height()), ~0u),
      xcb_get_image_reply);
  if (!answer || (answer->depth != 24 && answer->depth != 32)) return {};
  const auto length = static_cast<std::size_t>(xcb_get_image_data_length(answer.get()));
  const auto stride = static_cast<std::size_t>(area.width()) * 4;
  if (length < stride * static_cast<std::size_t>(area.height())) return {};
  QImage image(area.width(), area.height(),
               answer->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  const std::uint8_t* data = xcb_get_image_data(answer.get());
  for (int row = 0; row < area.height(); ++row) {
    std::memcpy(image.scanLine(row), data + stride * static_cast<std::size_t>(row), stride);
  }
  return image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

std::optional<ShareableContent> x11::shareableContent(
    const std::vector<std::uint32_t>& excludedWindows) {
  std::optional<x11::Connected> connected = x11::connectToDisplay();
  if (!connected) return std::nullopt;
  xcb_connection_t* c = connected->connection.get();
  const Atoms atoms(c);
  const std::set<std::uint32_t> excluded(excludedWindows.begin(), excludedWindows.end());
  const auto ownPid = static_cast<std::uint32_t>(getpid());

  ShareableContent content;
  content.displays = displays(c, connected->root);
  for (const xcb_window_t window : topLevelWindows(c, connected->root, atoms)) {
    if (excluded.contains(window) || isPanel(c, window, atoms)) continue;
    const std::vector<std::uint32_t> pid =
        x11::cardinalProperty(c, window, atoms.netWmPid, XCB_ATOM_CARDINAL);
    if (!pid.empty() && pid.front() == ownPid) continue;
    const auto geometry = reply(c, xcb_get_geometry(c, window), xcb_get_geometry_reply);
    const auto origin = reply(c, xcb_translate_coordinates(c, window, connected->root, 0, 0),
                              xcb_translate_coordinates_reply);
    if (!geometry || !origin || geometry->width < 2 || geometry->height < 2) continue;
    content.windows.push_back(
        ShareableWindow{window, windowTitle(c, window, atoms), applicationName(c, window, atoms),
                        QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)});
  }
  return content;
}

std::vector<QImage> x11::thumbnails(const ShareableContent& content, QSize bound) {
  std::vector<QImage> images;
  std::optional<x11::Connected> connected = x11::connectToDisplay();
  if (!connected) {
    images.resize(content.displays.size() + content.windows.size());
    return images;
  }
  xcb_connection_t* c = connected->connection.get();
  for (const ShareableDisplay& display : content.displays) {
    images.push_back(imageOf(c, connected->root, display.frame, bound));
  }
  const auto screen = reply(c, xcb_get_geometry(c, connected->root), xcb_get_geometry_reply);
  for (const ShareableWindow& window : content.windows) {
    const auto geometry = reply(c, xcb_get_geometry(c, window.windowID), xcb_get_geometry_reply);
    const auto origin =
        reply(c, xcb_translate_coordinates(c, window.windowID, connected->root, 0, 0),
              xcb_translate_coordinates_reply);
    if (!geometry || !origin || !screen) {
      images.emplace_back();
      continue;
    }
    // A window's picture can be read only where it lies on the screen.
    const QRect onScreen = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)
                               .intersected(QRect(0, 0, screen->width, screen->height));
    images.push_back(
        imageOf(c, window.windowID, onScreen.translated(-origin->dst_x, -origin->dst_y), bound));
  }
  return images;
}

}  // namespace brimlet::platform
