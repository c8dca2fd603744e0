#include <metal_stdlib>
using namespace metal;
struct VertexIn { float3 position [[attribute(0)]]; half4 color [[attribute(1)]]; };
struct VertexOut { float4 position [[position]]; half4 color; };
#if defined(SHADOWS) && LEVEL >= 2
fragment half4 fs_shadow(VertexOut in [[stage_in]]) { return in.color; }
#elif LEVEL == 1
#error level one
#else
fragment half4 fs_plain(VertexOut in [[stage_in]]) { return in.color; }
#endif
vertex VertexOut vs_main(VertexIn in [[stage_in]]) { VertexOut o; o.position = float4(in.position, 1); o.color = in.color; return o; }
[[patch(triangle, 3)]] vertex VertexOut ds(patch_control_point<VertexIn> p [[stage_in]]) { VertexOut o; return o; }
kernel void k(uint i [[thread_position_in_grid]]) {}
