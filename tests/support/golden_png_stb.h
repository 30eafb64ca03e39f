#pragma once
// stb_image behind two plain functions: RGB, 3 bytes per pixel.
unsigned char* goldenLoadImage(const char* path, int* width, int* height, int* channels);
void goldenFreeImage(unsigned char* data);
