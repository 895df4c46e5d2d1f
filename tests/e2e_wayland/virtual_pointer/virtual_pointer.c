/* virtual_pointer: a mouse for the Wayland end-to-end tests.
 *
 *     virtual_pointer [--extent WxH] [COMMAND]...
 *
 * Makes a pointer device on a wlroots compositor (zwlr_virtual_pointer_v1)
 * and drives it. Each argument is one command; without any, commands are read
 * from standard input, one a line: "ready" on standard output says that the
 * device is on the seat, and each command is answered with "ok" once the
 * compositor has taken it (or "error: ..."), so a caller can keep one pointer
 * for a whole drag and pace its steps.
 *
 *     move X Y          to the absolute position (X, Y) of the output layout
 *     press [BUTTON]    BUTTON is left (the default), right or middle
 *     release [BUTTON]
 *     click [BUTTON]    press and release
 *     wheel N           N notches of the wheel, down when positive
 *
 * Absolute positions are scaled by the compositor from the extent, the size
 * of the layout: by default the union of the outputs' current modes. */

#define _POSIX_C_SOURCE 200809L

#include "virtual-pointer-client.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

struct output
{
    int32_t x, y, width, height;
};

#define MAX_OUTPUTS 8

struct state
{
    struct wl_seat *seat;
    struct zwlr_virtual_pointer_manager_v1 *manager;
    struct output outputs[MAX_OUTPUTS];
    int output_count;
    struct zwlr_virtual_pointer_v1 *pointer;
    uint32_t extent_width, extent_height;
};

static void output_geometry(void *data, struct wl_output *wl_output, int32_t x, int32_t y,
                            int32_t physical_width, int32_t physical_height, int32_t subpixel,
                            const char *make, const char *model, int32_t transform)
{
    struct output *output = data;
    (void)wl_output, (void)physical_width, (void)physical_height, (void)subpixel, (void)make,
        (void)model, (void)transform;
    output->x = x;
    output->y = y;
}

static void output_mode(void *data, struct wl_output *wl_output, uint32_t flags, int32_t width,
                        int32_t height, int32_t refresh)
{
    struct output *output = data;
    (void)wl_output, (void)refresh;
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        output->width = width;
        output->height = height;
    }
}

static void output_done(void *data, struct wl_output *wl_output)
{
    (void)data, (void)wl_output;
}

static void output_scale(void *data, struct wl_output *wl_output, int32_t factor)
{
    (void)data, (void)wl_output, (void)factor;
}

static const struct wl_output_listener output_listener = {
    .geometry = output_geometry,
    .mode = output_mode,
    .done = output_done,
    .scale = output_scale,
};

static void global_added(void *data, struct wl_registry *registry, uint32_t name,
                         const char *interface, uint32_t version)
{
    struct state *state = data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && state->seat == NULL) {
        state->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        state->manager =
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    } else if (strcmp(interface, wl_output_interface.name) == 0 &&
               state->output_count < MAX_OUTPUTS) {
        struct output *output = &state->outputs[state->output_count++];
        struct wl_output *wl_output = wl_registry_bind(registry, name, &wl_output_interface, 1);
        wl_output_add_listener(wl_output, &output_listener, output);
    }
}

static void global_removed(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {
    .global = global_added,
    .global_remove = global_removed,
};

/* Input events carry milliseconds of a clock of the sender's choice. */
static uint32_t now_ms(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static int button_code(const char *name, uint32_t *code)
{
    if (name == NULL || strcmp(name, "left") == 0)
        *code = BTN_LEFT;
    else if (strcmp(name, "right") == 0)
        *code = BTN_RIGHT;
    else if (strcmp(name, "middle") == 0)
        *code = BTN_MIDDLE;
    else
        return -1;
    return 0;
}

static void button(struct state *state, uint32_t code, enum wl_pointer_button_state pressed)
{
    zwlr_virtual_pointer_v1_button(state->pointer, now_ms(), code, pressed);
    zwlr_virtual_pointer_v1_frame(state->pointer);
}

/* Runs one command line; returns NULL or what was wrong with it. */
static const char *run_command(struct state *state, char *line)
{
    char *saved = NULL;
    const char *verb = strtok_r(line, " \t\r\n", &saved);
    const char *first = strtok_r(NULL, " \t\r\n", &saved);
    const char *second = strtok_r(NULL, " \t\r\n", &saved);
    if (verb == NULL)
        return "empty command";
    if (strcmp(verb, "move") == 0) {
        char *end1 = NULL, *end2 = NULL;
        if (first == NULL || second == NULL)
            return "move needs X and Y";
        long x = strtol(first, &end1, 10), y = strtol(second, &end2, 10);
        if (*end1 != '\0' || *end2 != '\0' || x < 0 || y < 0 || x >= state->extent_width ||
            y >= state->extent_height)
            return "move: X and Y must be whole numbers inside the layout";
        zwlr_virtual_pointer_v1_motion_absolute(state->pointer, now_ms(), (uint32_t)x, (uint32_t)y,
                                                state->extent_width, state->extent_height);
        zwlr_virtual_pointer_v1_frame(state->pointer);
        return NULL;
    }
    if (strcmp(verb, "press") == 0 || strcmp(verb, "release") == 0 || strcmp(verb, "click") == 0) {
        uint32_t code;
        if (second != NULL || button_code(first, &code) != 0)
            return "the button is left, right or middle";
        if (strcmp(verb, "release") != 0)
            button(state, code, WL_POINTER_BUTTON_STATE_PRESSED);
        if (strcmp(verb, "press") != 0)
            button(state, code, WL_POINTER_BUTTON_STATE_RELEASED);
        return NULL;
    }
    if (strcmp(verb, "wheel") == 0) {
        char *end = NULL;
        long notches = first != NULL ? strtol(first, &end, 10) : 0;
        if (first == NULL || *end != '\0' || notches == 0 || notches < -100 || notches > 100)
            return "wheel needs a number of notches, not 0";
        /* One notch moves 15 units, as a real wheel's does. */
        uint32_t time = now_ms();
        zwlr_virtual_pointer_v1_axis_source(state->pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
        zwlr_virtual_pointer_v1_axis_discrete(state->pointer, time, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                              wl_fixed_from_int((int)notches * 15), (int)notches);
        zwlr_virtual_pointer_v1_frame(state->pointer);
        return NULL;
    }
    return "unknown command (move, press, release, click, wheel)";
}

static int parse_extent(const char *text, struct state *state)
{
    unsigned width = 0, height = 0;
    char extra;
    if (sscanf(text, "%ux%u%c", &width, &height, &extra) != 2 || width == 0 || height == 0)
        return -1;
    state->extent_width = width;
    state->extent_height = height;
    return 0;
}

/* The union of the outputs, which the compositor's layout spans. */
static void extent_from_outputs(struct state *state)
{
    int32_t right = 0, bottom = 0;
    for (int i = 0; i < state->output_count; ++i) {
        const struct output *output = &state->outputs[i];
        if (output->x + output->width > right)
            right = output->x + output->width;
        if (output->y + output->height > bottom)
            bottom = output->y + output->height;
    }
    state->extent_width = (uint32_t)right;
    state->extent_height = (uint32_t)bottom;
}

int main(int argc, char **argv)
{
    struct state state = {0};
    int first_command = 1;
    if (argc > 2 && strcmp(argv[1], "--extent") == 0) {
        if (parse_extent(argv[2], &state) != 0) {
            fprintf(stderr, "virtual_pointer: --extent takes WIDTHxHEIGHT\n");
            return 2;
        }
        first_command = 3;
    }

    struct wl_display *display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "virtual_pointer: no Wayland display (WAYLAND_DISPLAY)\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &state);
    /* The first round trip lists the globals, the second their outputs' modes. */
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    if (state.manager == NULL) {
        fprintf(stderr, "virtual_pointer: the compositor offers no "
                        "zwlr_virtual_pointer_manager_v1\n");
        return 1;
    }
    if (state.extent_width == 0)
        extent_from_outputs(&state);
    if (state.extent_width == 0 || state.extent_height == 0) {
        fprintf(stderr, "virtual_pointer: no output, so no layout to point into\n");
        return 1;
    }
    state.pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(state.manager, state.seat);
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "virtual_pointer: the compositor refused the pointer\n");
        return 1;
    }

    int status = 0;
    if (argc > first_command) {
        for (int i = first_command; i < argc; ++i) {
            char *line = strdup(argv[i]);
            const char *error = line != NULL ? run_command(&state, line) : "out of memory";
            free(line);
            if (error != NULL) {
                fprintf(stderr, "virtual_pointer: %s: %s\n", argv[i], error);
                status = 2;
                break;
            }
            if (wl_display_roundtrip(display) < 0) {
                status = 1;
                break;
            }
        }
    } else {
        char *line = NULL;
        size_t size = 0;
        setvbuf(stdout, NULL, _IOLBF, 0);
        printf("ready\n");
        while (getline(&line, &size, stdin) >= 0) {
            const char *error = run_command(&state, line);
            if (wl_display_roundtrip(display) < 0) {
                status = 1;
                break;
            }
            if (error != NULL)
                printf("error: %s\n", error);
            else
                printf("ok\n");
        }
        free(line);
    }
    zwlr_virtual_pointer_v1_destroy(state.pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return status;
}
