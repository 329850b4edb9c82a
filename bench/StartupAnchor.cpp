// The anchors of bench-startup: the least an SDL program does to show one frame (a
// window, a renderer, a streaming texture, one present); with "--loop", the same frame
// presented 60 times a second until the program is stopped.
#include <SDL.h>

#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    const bool loop = argc > 1 && std::strcmp(argv[1], "--loop") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("anchor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480)
                 : nullptr;
    if (!texture)
        return 1;
    std::vector<uint32_t> pixels(640 * 480, 0xFF203040u);
    bool running = true;
    for (Uint64 frame = 0; running; ++frame) {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        if (!loop)
            break;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            running = event.type != SDL_QUIT;
        // The next frame's time, 1/60 s after the last.
        static const Uint64 start = SDL_GetTicks64();
        const Uint64 due = start + (frame + 1) * 1000 / 60;
        const Uint64 now = SDL_GetTicks64();
        if (due > now)
            SDL_Delay(static_cast<Uint32>(due - now));
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
