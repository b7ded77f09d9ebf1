#pragma once
// The names of the analytics events, one constant per name. Level events are
// stems: the level loop sends "{0}_{1}" with the stem and the level index.
namespace LumaFox::SDK {

struct EventsDef {
  static constexpr const char* OPEN = "open";
  static constexpr const char* FIRST_OPEN = "first_open";
  static constexpr const char* LOADING_START = "loading_start";
  static constexpr const char* LOADING_END = "loading_end";
  static constexpr const char* LEVEL_ATTEMPTS = "level_attempts";
  static constexpr const char* COMPLETED_LEVEL = "completed_level";
  static constexpr const char* REWARDED_VIDEO_PLACE = "rewarded_video_place";
  static constexpr const char* FREE_CASH = "free_cash";
  static constexpr const char* SELECTED_AGE = "selected_age";
  static constexpr const char* LOGIN = "login";
  static constexpr const char* SOUND_MODE = "sound_mode";
  static constexpr const char* AUTHORIZATION_TRACKING_STATUS = "authorization_tracking_status";

  static constexpr const char* IMPRESSION_BANNER = "impression_banner";
  static constexpr const char* IMPRESSION_INTERSTITIAL = "impression_interstitial";
  static constexpr const char* IMPRESSION_REWARDED = "impression_rewarded_video";
  static constexpr const char* LOADED_BANNER = "loaded_banner";
  static constexpr const char* LOADED_INTERSTITAL = "loaded_interstitial";
  static constexpr const char* LOADED_REWARDED_VIDEO = "loaded_rewarded_video";
  static constexpr const char* CLICKED_BANNER = "clicked_banner";
  static constexpr const char* CLICKED_INTERSTITAL = "clicked_interstitial";
  static constexpr const char* CLICKED_REWARDED_VIDEO = "clicked_rewarded_video";
  static constexpr const char* CLOSED_INTERSTITIAL = "closed_interstitial";
  static constexpr const char* CLOSED_REWARDED_VIDEO = "closed_rewarded_video";
  static constexpr const char* REWARD_RECEIVED = "video_reward_received";
  static constexpr const char* REFRESHING_BANNER = "refreshing_banner";
  static constexpr const char* VIDEO_REWARD_AVAILABILITY = "video_reward_availability";

  // Sent right after "rewarded_video_place", without a value, by the place
  // that asks for the rewarded video.
  static constexpr const char* RV_GAMEVIEW_SKIP = "RV_GAMEVIEW_SKIP";
  static constexpr const char* RV_SHOPVIEW_UNLOCK_QUIB = "RV_SHOPVIEW_UNLOCK_QUIB";
  static constexpr const char* RV_SHOPVIEW_EXTRA_CASH = "RV_SHOPVIEW_EXTRA_CASH";
  static constexpr const char* RV_SHOPVIEW_DOUBLE_CASH = "RV_SHOPVIEW_DOUBLE_CASH";
  static constexpr const char* RV_GIFTVIEW_GIFT = "RV_GIFTVIEW_GIFT";

  // The audio-ad unit's events.
  static constexpr const char* IMPRESSION_AUDIO_AD = "impression_OdeeoAds";
  static constexpr const char* CLOSED_AUDIO_AD = "closed_OdeeoAds";
  static constexpr const char* CLICKED_AUDIO_AD = "clicked_OdeeoAds";
  static constexpr const char* REWARDED_AUDIO_AD = "rewarded_OdeeoAds";

  // Sent on the cross-promotion queue.
  static constexpr const char* IMPRESSION_CROSS_PROMO = "impression_cross_promo";
  static constexpr const char* CLICKED_CROSS_PROMO = "clicked_cross_promo";

  // Defined for the social features; nothing sends them yet.
  static constexpr const char* INVITE_FRIENDS = "invite_friends";
  static constexpr const char* FB_LOGIN = "fb_login";
  static constexpr const char* FB_LOGOUT = "fb_logout";
  static constexpr const char* SERVER_REWARD = "server_reward";
};

}  // namespace LumaFox::SDK
