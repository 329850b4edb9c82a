// A window manager for tests that misses the first map request of every window, as a
// manager starting in the same instant as a program can: it takes the screen, answers
// configure requests as asked, drops a window's first map request and maps the window
// at each later one; built with DEAF_WM, it maps none. `--startup command` runs the
// command once it holds the screen.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

int main(int argc, char** argv)
{
    const char* startup = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--startup") == 0)
            startup = argv[i + 1];
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "slow-wm: no display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::fprintf(stderr, "slow-wm: another window manager runs\n");
        return 1;
    }
    if (startup && std::system(startup) != 0)
        std::fprintf(stderr, "slow-wm: the start-up command failed\n");
    std::set<xcb_window_t> asked;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        switch (event->response_type & 0x7F) {
        case XCB_MAP_REQUEST: {
#ifndef DEAF_WM
            const auto* request = reinterpret_cast<xcb_map_request_event_t*>(event);
            if (!asked.insert(request->window).second)
                xcb_map_window(connection, request->window);
#endif
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
            uint32_t values[7];
            int count = 0;
            const uint16_t fields[] = {XCB_CONFIG_WINDOW_X, XCB_CONFIG_WINDOW_Y, XCB_CONFIG_WINDOW_WIDTH,
                                       XCB_CONFIG_WINDOW_HEIGHT, XCB_CONFIG_WINDOW_BORDER_WIDTH,
                                       XCB_CONFIG_WINDOW_SIBLING, XCB_CONFIG_WINDOW_STACK_MODE};
            const uint32_t given[] = {static_cast<uint32_t>(request->x), static_cast<uint32_t>(request->y),
                                      request->width, request->height, request->border_width,
                                      request->sibling, request->stack_mode};
            for (int i = 0; i < 7; ++i)
                if (request->value_mask & fields[i])
                    values[count++] = given[i];
            xcb_configure_window(connection, request->window, request->value_mask, values);
            break;
        }
        default:
            break;
        }
        std::free(event);
        xcb_flush(connection);
    }
    return 0;
}
