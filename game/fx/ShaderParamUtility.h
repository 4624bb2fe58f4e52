#pragma once
// Names of the material properties the game's effects animate. Materials key their values by
// name, so the name itself is the id.
struct ShaderParamUtility {
  static constexpr const char* TwistUvAmount = "_TwistUvAmount";
  static constexpr const char* TwistUVPosX = "_TwistUvPosX";
  static constexpr const char* TwistUVPosY = "_TwistUvPosY";
  static constexpr const char* TwistUVRadius = "_TwistUvRadius";
  static constexpr const char* MainTex = "_MainTex";
  static constexpr const char* Alpha = "_Alpha";
  static constexpr const char* Color = "_Color";
  static constexpr const char* Intensity = "_Intensity";
  static constexpr const char* DistortAmount = "_DistortAmount";
  static constexpr const char* WaveAmount = "_WaveAmount";
  static constexpr const char* RoundWaveStrength = "_RoundWaveStrength";
  static constexpr const char* Shine = "_ShineLocation";
  static constexpr const char* OffsetX = "_OffsetUvX";
  static constexpr const char* OffsetY = "_OffsetUvY";
  static constexpr const char* ClipUvDown = "_ClipUvDown";
  static constexpr const char* FadeAmount = "_FadeAmount";
  // Not in the shared table but animated by the picture rotation.
  static constexpr const char* RotateUvAmount = "_RotateUvAmount";
  static constexpr const char* MainTexST = "_MainTex_ST";
};
