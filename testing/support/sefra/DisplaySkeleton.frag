#version 120
#extension GL_ARB_texture_rectangle : enable
// The viewer's display shader: the image, three 1D pre-LUTs, the colour
// matrix and the look's 3D LUT. @NAME@ marks where a generated text goes.
uniform sampler2DRect uImage;
uniform sampler2DRect @RED@;
uniform sampler2DRect @GREEN@;
uniform sampler2DRect @BLUE@;
uniform sampler3D @CUBE@;

void main()
{
  vec4 inColor = texture2DRect(uImage, gl_TexCoord[0].st);
  vec4 preLookup = inColor * (65535.0 / 256.0);
  @RED_LOOKUP@
  @GREEN_LOOKUP@
  @BLUE_LOOKUP@
  vec3 tmpMatrix = inColor.rgb;
  @MATRIX@
  inColor.rgb = tmpMatrix;
  @INTERPOLATION@
  gl_FragColor = inColor;
}
