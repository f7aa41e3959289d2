// Files and text dropped on the editor by another program over XDND.
#include <gtest/gtest.h>

#include <cstring>

#include "editor_host.h"

namespace {

// The dragging program: a client of its own that owns the drag selection,
// talks XDND to the editor's window and hands out the data when asked.
class DragSource {
 public:
  // Makes a small window and takes ownership of XdndSelection, so the editor's requests for the
  // data arrive on this connection.
  DragSource(const std::string& display, std::string type, std::string data)
      : user(display), type(std::move(type)), data(std::move(data)) {
    conn = user.connection();
    window = user.createWindow(0, 0, 10, 10);
    xcb_set_selection_owner(conn, window, atom("XdndSelection"), XCB_CURRENT_TIME);
    user.sync();
  }
  xcb_atom_t atom(const char* name) {
    // With only_if_exists set to 0, an unknown name is created. A failed reply gives XCB_NONE.
    auto* reply =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return value;
  }
  void send(xcb_window_t target, const char* message, std::uint32_t l1, std::uint32_t l2,
            std::uint32_t l3 = 0, std::uint32_t l4 = 0) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = atom(message);
    // The first data word of every XDND message holds the source window; l1 to l4 fill the
    // remaining words.
    event.data.data32[0] = window;
    event.data.data32[1] = l1;
    event.data.data32[2] = l2;
    event.data.data32[3] = l3;
    event.data.data32[4] = l4;
    xcb_send_event(conn, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    user.sync();
  }
  // Answers selection requests and notes the editor's status and finish.
  void serve() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
      // Masking with 0x7f drops the bit the server sets on events sent by another client, as XDND
      // replies are.
      const int kind = event->response_type & 0x7f;
      if (kind == XCB_SELECTION_REQUEST) {
        const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
        // The data goes into the requester's property in 8-bit format under whatever target it
        // asked for. A SelectionNotify then tells the requester the property is ready.
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                            request.target, 8, static_cast<std::uint32_t>(data.size()),
                            data.data());
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        notify.time = request.time;
        xcb_send_event(conn, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        user.sync();
      } else if (kind == XCB_CLIENT_MESSAGE) {
        const auto& message = *reinterpret_cast<xcb_client_message_event_t*>(event);
        // Bit 0 of the second data word is the accept flag in XdndStatus and the success flag in
        // XdndFinished, so finished changes from -1 (none received) to 1 or 0.
        if (message.type == atom("XdndStatus")) accepted = message.data.data32[1] & 1;
        if (message.type == atom("XdndFinished")) finished = message.data.data32[1] & 1 ? 1 : 0;
      }
      std::free(event);
    }
  }
  // A whole drag to (x, y) of the root window and the drop, with the editor idling in between.
  void dragAndDrop(ProbeInstance& probe, xcb_window_t target, int x, int y) {
    // 5 << 24 puts XDND version 5 in the top byte of the first word. A single type is offered, in
    // the next word.
    send(target, "XdndEnter", 5u << 24, atom(type.c_str()));
    // The root position packs x into the high 16 bits and y into the low 16: (300, 200) becomes
    // 0x012C00C8.
    send(target, "XdndPosition", 0, (std::uint32_t(x) << 16) | std::uint32_t(y), XCB_CURRENT_TIME,
         atom("XdndActionCopy"));
    // Four rounds of a 20 ms idle followed by serve give the editor time to answer with its
    // status.
    for (int round = 0; round < 4; ++round) {
      probe.idleFor(20);
      serve();
    }
    // Four more rounds after the drop let the editor fetch the data and send XdndFinished.
    send(target, "XdndDrop", 0, XCB_CURRENT_TIME);
    for (int round = 0; round < 4; ++round) {
      probe.idleFor(20);
      serve();
    }
  }

  XTestClient user;
  xcb_connection_t* conn;
  xcb_window_t window;
  std::string type;
  std::string data;
  bool accepted = false;
  // Stays -1 until an XdndFinished arrives.
  int finished = -1;
};

class XdndDrop : public ::testing::Test, public EditorFixtureBase {
 protected:
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
    probe.open(parent);
    probe.editor().log.clear();
    // The editor's own window is the parent's first child, and the XDND messages are sent to it.
    target = user->firstChild(parent);
  }
  ProbeInstance probe;
  xcb_window_t target = XCB_NONE;
};

TEST_F(XdndDrop, FilesAndTextReachTheViewUnderThePointer) {
  DragSource files(server.displayName(), "text/uri-list",
                   "# two files\r\nfile:///tmp/a%20b.wav\r\nhttp://example.org/x\r\n"
                   "file://localhost/tmp/c.wav\r\n");
  files.dragAndDrop(probe, target, kParentX + 200, kParentY + 100);
  EXPECT_TRUE(files.accepted);
  EXPECT_EQ(files.finished, 1);
  DragSource text(server.displayName(), "UTF8_STRING", "h\xc3\xa9llo");
  // Root (140, 210) is (40, 110) in the editor, which is over view d in its container; d reports
  // the point as (30, 30).
  text.dragAndDrop(probe, target, kParentX + 40, kParentY + 110);
  EXPECT_EQ(text.finished, 1);
  EXPECT_EQ(probe.editor().log,
            (std::vector<std::string>{"drag drag enter 200,100 items 2",
                                      "drag drop 200,100 file:/tmp/a b.wav file:/tmp/c.wav",
                                      "drag drag leave", "d drag enter 30,30 items 1",
                                      "d drop 30,30 text:h\xc3\xa9llo", "d drag leave"}));
}

TEST_F(XdndDrop, HugeOrBrokenDataIsRefusedWhole) {
  // Ten mebibytes of text. The drop must be refused, with XdndFinished reporting failure.
  DragSource huge(server.displayName(), "UTF8_STRING", std::string(10u << 20, 'x'));
  huge.dragAndDrop(probe, target, kParentX + 200, kParentY + 100);
  EXPECT_EQ(huge.finished, 0);
  DragSource broken(
      server.displayName(), "text/uri-list",
      "file:///tmp/%zz\r\nftp://host/x\r\nfile:///" + std::string(5000, 'p') + "\r\n");
  broken.dragAndDrop(probe, target, kParentX + 200, kParentY + 100);
  EXPECT_EQ(broken.finished, 0);
  EXPECT_TRUE(probe.editor().log.empty()) << probe.editor().log.front();
}

}  // namespace
