// Every button picture of the cloud dialogs (list tools; captioned buttons
// normal and hot, each with its caption in both languages) and the dialogs'
// background, held pixel for pixel to the table of their digests.
#include "cloud/ui/CloudPictures.h"
#include "support/ImageDigest.h"

#include <gtest/gtest.h>

namespace {

// The digests of the pictures as drawn when this table was made: a change of
// any pixel shows here.
const std::vector<imagedigest::Row> kCloudPictures = {
    {"tool 541", "9ff031e510c04010"},
    {"tool 804", "feedb82471209a4d"},
    {"tool 805", "649b19f87c071700"},
    {"tool 896", "99891ac277291734"},
    {"tool 853", "065f0dfcb87260d9"},
    {"tool 467", "14ed62b7bdc3e9c8"},
    {"tool 469", "71d5440382078cf8"},
    {"585 取消", "606ea8152b7055a1"},
    {"586 取消", "0ebe44e700dcdc9a"},
    {"587 Cancel", "606ea8152b7055a1"},
    {"588 Cancel", "0ebe44e700dcdc9a"},
    {"589 确定", "b8c2b1671a4a9e00"},
    {"590 确定", "e613efccb394b5f3"},
    {"591 OK", "b8c2b1671a4a9e00"},
    {"592 OK", "e613efccb394b5f3"},
    {"860 DTU列表", "277cf8c634a6daa7"},
    {"861 DTU列表", "4534c1a1aa6e3f26"},
    {"862 DTU list", "277cf8c634a6daa7"},
    {"863 DTU list", "4534c1a1aa6e3f26"},
    {"864 获取验证码", "5c173a5cd5a1ad2a"},
    {"865 获取验证码", "c1e2877e7a8f1ab1"},
    {"866 Get code", "5c173a5cd5a1ad2a"},
    {"867 Get code", "c1e2877e7a8f1ab1"},
    {"868 登录", "2a50d1a0fc84242d"},
    {"869 登录", "1e3707c5b7c53a84"},
    {"870 Log in", "2a50d1a0fc84242d"},
    {"871 Log in", "1e3707c5b7c53a84"},
    {"872 忘记密码", "56524dcbe55b0e6e"},
    {"873 忘记密码", "4c0dda8f35289133"},
    {"874 Forgot password", "56524dcbe55b0e6e"},
    {"875 Forgot password", "4c0dda8f35289133"},
    {"876 注销", "f322d9cc7a0a4143"},
    {"877 注销", "2e0a446261a9c5e6"},
    {"878 Log out", "f322d9cc7a0a4143"},
    {"879 Log out", "2e0a446261a9c5e6"},
    {"880 读取", "a6b67515d3512694"},
    {"881 读取", "b551f0e69b3d04e8"},
    {"882 Read", "a6b67515d3512694"},
    {"883 Read", "b551f0e69b3d04e8"},
    {"884 重启", "cb54cff10591229e"},
    {"885 重启", "2b4f1da81724fa3c"},
    {"886 Restart", "cb54cff10591229e"},
    {"887 Restart", "2b4f1da81724fa3c"},
    {"888 注册", "879cba1282fd8a94"},
    {"889 注册", "4e041bdce6e3d102"},
    {"890 Register", "879cba1282fd8a94"},
    {"891 Register", "4e041bdce6e3d102"},
    {"892 写入", "e41ec7d4f9f99ed6"},
    {"893 写入", "2e41841aa3cb9437"},
    {"894 Write", "e41ec7d4f9f99ed6"},
    {"895 Write", "2e41841aa3cb9437"},
    {"898 修改密码", "3563b4498c4c823f"},
    {"899 修改密码", "35325716cc710e32"},
    {"900 Change password", "3563b4498c4c823f"},
    {"901 Change password", "35325716cc710e32"},
    {"none 1", "null"},
    {"background", "b49132d85069f355"},
};

TEST(CloudPictures, EveryPictureKeepsItsPixels) {
  imagedigest::Drawn drawn;
  for (const int bitmap : {541, 804, 805, 896, 853, 467, 469})
    drawn.emplace_back("tool " + std::to_string(bitmap), imagedigest::Digest(cloudui::PictureOf(bitmap).image));
  for (const int base : {585, 589, 860, 864, 868, 872, 876, 880, 884, 888, 892, 898})
    for (int k = 0; k < 4; ++k) {
      const cloudui::ButtonPicture picture = cloudui::PictureOf(base + k);
      drawn.emplace_back(std::to_string(base + k) + " " + picture.caption.toStdString(),
                         imagedigest::Digest(picture.image));
    }
  drawn.emplace_back("none 1", imagedigest::Digest(cloudui::PictureOf(1).image));
  drawn.emplace_back("background", imagedigest::Digest(cloudui::BackgroundPicture(QSize(90, 60)).toImage()));
  imagedigest::ExpectTable(drawn, kCloudPictures);
}

}  // namespace
