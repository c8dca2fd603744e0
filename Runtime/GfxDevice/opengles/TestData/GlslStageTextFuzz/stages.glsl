#ifdef VERTEX
#version 300 es
#define TRELM_RUNTIME_INSTANCING_ARRAY_SIZE 2
#if TRELM_RUNTIME_INSTANCING_ARRAY_SIZE
#endif
uniform vec4 d[TRELM_RUNTIME_INSTANCING_ARRAY_SIZE];
void main(){}
#endif
#ifdef FRAGMENT
#version 300 es
#ifdef GL_FRAGMENT_PRECISION_HIGH
#endif
void main(){ textureCubeLodEXT(s,d,0.0); }
#endif
