// Acts on the top-level X windows with an exact title, as a window manager would:
//   x11_window_tool close TITLE   asks each to close (WM_DELETE_WINDOW); fails when none is found
//   x11_window_tool state TITLE   prints "viewable", "unmapped" or "absent"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Tries the UTF-8 _NET_WM_NAME first, then the older WM_NAME, so a match on either is enough.
static int has_title(Display* display, Window window, const char* title) {
  Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* value = NULL;
  int match = 0;
  // The length is in 32-bit units, so at most 4096 bytes of the title are read. Xlib adds a zero
  // byte after the data, which lets strcmp treat it as a string.
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &value) == Success &&
      value != NULL) {
    match = strcmp((const char*)value, title) == 0;
    XFree(value);
    if (match) return 1;
  }
  char* name = NULL;
  if (XFetchName(display, window, &name) && name != NULL) {
    match = strcmp(name, title) == 0;
    XFree(name);
  }
  return match;
}

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[1], "close") != 0 && strcmp(argv[1], "state") != 0)) {
    fprintf(stderr, "usage: %s close|state TITLE\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "no display\n");
    return 2;
  }
  Window root = DefaultRootWindow(display);
  Window parent, root_return;
  Window* children = NULL;
  unsigned int count = 0;
  // Lists only the root's direct children; windows nested deeper are not searched.
  XQueryTree(display, root, &root_return, &parent, &children, &count);
  int found = 0;
  int viewable = 0;
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  for (unsigned int i = 0; i < count; ++i) {
    if (!has_title(display, children[i], argv[2])) continue;
    // Counted before the map state is known, so that a matching but hidden window reports
    // "unmapped" and not "absent".
    ++found;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable) {
      ++viewable;
    }
    if (strcmp(argv[1], "close") == 0) {
      XEvent event;
      memset(&event, 0, sizeof event);
      event.xclient.type = ClientMessage;
      event.xclient.window = children[i];
      event.xclient.message_type = protocols;
      // Format 32 makes the receiver read the data as the longs filled in below: the protocol
      // atom, then a timestamp.
      event.xclient.format = 32;
      event.xclient.data.l[0] = (long)delete_window;
      event.xclient.data.l[1] = CurrentTime;
      // With an empty event mask the server delivers the event to the client that created the
      // window.
      XSendEvent(display, children[i], False, NoEventMask, &event);
    }
  }
  if (children) XFree(children);
  // Waits until the server has processed the queued requests, not until the windows have closed.
  XSync(display, False);
  XCloseDisplay(display);
  if (strcmp(argv[1], "state") == 0) {
    // One viewable window decides the answer: two matches with one hidden still print "viewable".
    // The exit status is 0 for all three words, so a caller has to read the output.
    puts(found == 0 ? "absent" : viewable ? "viewable" : "unmapped");
    return 0;
  }
  return found ? 0 : 1;
}
