#pragma once
// FFmpeg's libraries for MovieFile, loaded with the first movie instead of with the program:
// with their own dependencies they are about 130 of the player's libraries, and every launch
// mapped and relocated them and looked its other symbols up past them whether a movie played or
// not. Loaded once, kept for the process, local to the table (their symbols join no lookup).

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

#define TRELM_MOVIE_FUNCTIONS(X)                                                                   \
    X(avutil, av_dict_free) X(avutil, av_dict_get) X(avutil, av_dict_set) X(avutil, av_frame_alloc) \
    X(avutil, av_frame_free) X(avutil, av_frame_unref) X(avutil, av_free) X(avutil, av_freep)       \
    X(avutil, av_malloc) X(avutil, av_match_list) X(avutil, av_max_alloc) X(avutil, av_strerror)    \
    X(swresample, swr_alloc_set_opts2) X(swresample, swr_convert) X(swresample, swr_free)           \
    X(swresample, swr_init) X(swscale, sws_scale) X(swscale, sws_getCachedContext)                 \
    X(swscale, sws_freeContext) X(avcodec, av_packet_alloc) X(avcodec, av_packet_free)              \
    X(avcodec, av_packet_unref) X(avcodec, avcodec_alloc_context3) X(avcodec, avcodec_find_decoder) \
    X(avcodec, avcodec_free_context) X(avcodec, avcodec_open2) X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_receive_frame) X(avcodec, avcodec_send_packet) X(avformat, av_read_frame)    \
    X(avformat, av_seek_frame) X(avformat, avformat_alloc_context) X(avformat, avformat_close_input) \
    X(avformat, avformat_find_stream_info) X(avformat, avformat_open_input)                        \
    X(avformat, avio_alloc_context) X(avformat, avio_context_free)

struct MovieLibraries
{
#define TRELM_MOVIE_MEMBER(library, name) decltype(&::name) name = nullptr;
    TRELM_MOVIE_FUNCTIONS(TRELM_MOVIE_MEMBER)
#undef TRELM_MOVIE_MEMBER
};

// The table, loaded on the first call (from any thread); null, with the reason (the library or
// function missing) in error when given, when it cannot be, then and on every later call.
const MovieLibraries* LoadMovieLibraries(std::string* error = nullptr);
