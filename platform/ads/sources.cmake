# The stand-in ad network: banners, interstitials, video ads, drawn as UI cards.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AdService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BannerView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InterstitialAd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoAds.cpp
)
